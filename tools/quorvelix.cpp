// Command-line front end: the program's headless jobs.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool read_file(const char* path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int usage() {
  std::fprintf(stderr, "usage: quorvelix info FILE.qvf\n");
  return 2;
}

int job_info(const char* path) {
  std::vector<char> bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "quorvelix: cannot read %s\n", path);
    return 1;
  }
  size_t lines = 0;
  for (char c : bytes) lines += (c == '\r');
  std::printf("%s: %zu bytes, %zu lines\n", path, bytes.size(), lines);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  if (std::strcmp(argv[1], "info") == 0) return job_info(argv[2]);
  return usage();
}
