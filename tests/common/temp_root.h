// The temporary folder a test lays a drive C out in: one fixture for every
// test folder.  MakeTempRoot makes a fresh folder under $TMPDIR (or /tmp);
// TempRoot owns one and removes it, with everything in it, when it goes.
#ifndef TESTS_COMMON_TEMP_ROOT_H
#define TESTS_COMMON_TEMP_ROOT_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A new empty folder whose name starts with prefix ("prnprobe-spl"); empty
// when none could be made.
inline std::string MakeTempRoot(const char *prefix) {
    const char *tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        return std::string();
    return buf.data();
}

// Removes a folder made by MakeTempRoot and everything in it; false when
// something stayed.
inline bool RemoveTempRoot(const std::string &dir) {
    if (dir.empty())
        return true;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return !ec;
}

class TempRoot {
public:
    explicit TempRoot(const char *prefix) : dir_(MakeTempRoot(prefix)) {}
    ~TempRoot() { RemoveTempRoot(dir_); }
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    bool ok() const { return !dir_.empty(); }
    const std::string &path() const { return dir_; }

private:
    std::string dir_;
};

#endif
