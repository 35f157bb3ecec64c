#include "convert/xml/ml_xslt.h"

#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <sstream>

namespace {

// The engine is started once for the process and kept: starting it costs far more than a transformation, and
// stopping it while another transformer lives would pull the ground from under it.
void KeepXalan() {
    struct Keeper {
        Keeper() {
            xercesc::XMLPlatformUtils::Initialize();
            xalanc::XalanTransformer::initialize();
        }
        ~Keeper() {
            xalanc::XalanTransformer::terminate();
            xercesc::XMLPlatformUtils::Terminate();
        }
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
    };
    static Keeper keeper;
}

}  // namespace

// Every DTD or external entity the input names resolves to an empty text: nothing is read from a file or fetched.
class CMlNoEntities : public xercesc::EntityResolver {
public:
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, "refused", false);
    }
};

struct CMlXsltTransformer::Impl {
    CMlNoEntities no_entities;
    std::unique_ptr<xalanc::XalanTransformer> transformer;
    const xalanc::XalanCompiledStylesheet* stylesheet = nullptr;
};

CMlXsltTransformer::CMlXsltTransformer() : impl_(std::make_unique<Impl>()) {
    KeepXalan();
    impl_->transformer = std::make_unique<xalanc::XalanTransformer>();
    impl_->transformer->setEntityResolver(&impl_->no_entities);
    impl_->transformer->setUseValidation(false);
}

CMlXsltTransformer::~CMlXsltTransformer() {
    if (impl_->stylesheet != nullptr) impl_->transformer->destroyStylesheet(impl_->stylesheet);
}

bool CMlXsltTransformer::Compile(const std::string& stylesheet) {
    std::istringstream in(stylesheet);
    xalanc::XSLTInputSource source(in);
    return impl_->transformer->compileStylesheet(source, impl_->stylesheet) == 0 && impl_->stylesheet != nullptr;
}

bool CMlXsltTransformer::Transform(const std::string& input, std::string& output) {
    if (impl_->stylesheet == nullptr) return false;
    std::istringstream in(input);
    std::ostringstream out;
    xalanc::XSLTInputSource source(in);
    xalanc::XSLTResultTarget target(out);
    if (impl_->transformer->transform(source, impl_->stylesheet, target) != 0) return false;
    output = out.str();
    return true;
}

std::string CMlXsltTransformer::LastError() const { return impl_->transformer->getLastError(); }
