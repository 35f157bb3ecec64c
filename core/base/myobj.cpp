/*
 * Class-name tests walk up the hierarchy, each class checking its own name before asking its base.
 */
#include "core/base/myobj.h"

#include "core/base/mystring.h"

bool myobj::is_kind_of(const char* class_name) const { return mystring_equal_cstr(myobj_class_name(), class_name); }

bool myhash::is_kind_of(const char* class_name) const {
    return mystring_equal_cstr(myhash_class_name(), class_name) || myobj::is_kind_of(class_name);
}
