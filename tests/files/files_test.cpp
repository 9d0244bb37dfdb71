// DosOpen, DosRead, DosWrite, DosSetFilePtr, DosClose and DosQuerySysInfo.
#include <calyx/kernel.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr ULONG kOpenOrCreate = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;

class Files : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        char dir[] = "/tmp/calyx-files-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        ASSERT_EQ(CalyxSetHostRoot(dir), NO_ERROR);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    APIRET open(const char *name, HFILE &h, ULONG flags, ULONG mode, ULONG *action = nullptr) {
        ULONG a = 0;
        APIRET rc = DosOpen(name, &h, &a, 0, FILE_NORMAL, flags, mode, nullptr);
        if (action)
            *action = a;
        return rc;
    }
    std::string content(const std::string &rel) {
        std::ifstream in(root + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(Files, AFileIsCreatedWrittenReadToItsEndAndAppended) {
    HFILE h = 0;
    ULONG action = 0, cb = 0;
    ASSERT_EQ(open("C:\\CAP.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE, &action),
              NO_ERROR);
    EXPECT_EQ(action, ULONG(FILE_CREATED));
    ASSERT_EQ(DosWrite(h, "abcdef", 6, &cb), NO_ERROR);
    EXPECT_EQ(cb, 6u);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(DosClose(h), ULONG(ERROR_INVALID_HANDLE));

    ASSERT_EQ(open("c:\\cap.dat", h, kOpenOrCreate, OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE, &action),
              NO_ERROR);
    EXPECT_EQ(action, ULONG(FILE_EXISTED));
    char buf[4];
    std::string seen;
    do {
        ASSERT_EQ(DosRead(h, buf, sizeof buf, &cb), NO_ERROR);
        seen.append(buf, cb);
    } while (cb != 0);
    EXPECT_EQ(seen, "abcdef");
    ASSERT_EQ(DosWrite(h, "gh", 2, &cb), NO_ERROR);
    ULONG at = 0;
    ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &at), NO_ERROR);
    EXPECT_EQ(at, 8u);
    ASSERT_EQ(DosSetFilePtr(h, 1, FILE_BEGIN, &at), NO_ERROR);
    ASSERT_EQ(DosRead(h, buf, 2, &cb), NO_ERROR);
    EXPECT_EQ(std::string(buf, cb), "bc");
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(content("CAP.DAT"), "abcdefgh");
}

TEST_F(Files, OpenActionsAndAccessAreKept) {
    HFILE h = 0;
    ULONG cb = 0, action = 0;
    EXPECT_EQ(open("C:\\NONE.DAT", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY),
              ULONG(ERROR_OPEN_FAILED));
    std::ofstream(root + "/OLD.DAT") << "old text";
    EXPECT_EQ(open("C:\\OLD.DAT", h, OPEN_ACTION_CREATE_IF_NEW, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE),
              ULONG(ERROR_OPEN_FAILED));
    ASSERT_EQ(open("C:\\OLD.DAT", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY),
              NO_ERROR);
    EXPECT_EQ(DosWrite(h, "x", 1, &cb), ULONG(ERROR_ACCESS_DENIED));
    DosClose(h);
    ASSERT_EQ(open("C:\\OLD.DAT", h, OPEN_ACTION_REPLACE_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY,
                   &action),
              NO_ERROR);
    EXPECT_EQ(action, ULONG(FILE_TRUNCATED));
    char c;
    EXPECT_EQ(DosRead(h, &c, 1, &cb), ULONG(ERROR_ACCESS_DENIED));
    DosClose(h);
    EXPECT_EQ(content("OLD.DAT"), "");
    EXPECT_EQ(open("C:\\OLD.DAT", h, 0, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(open("D:\\OLD.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY),
              ULONG(ERROR_INVALID_DRIVE));
    EXPECT_EQ(DosRead(0x7777, &c, 1, &cb), ULONG(ERROR_INVALID_HANDLE));
}

TEST_F(Files, SharingModesRefuseTheOpensTheyDeny) {
    HFILE held = 0, h = 0;
    ASSERT_EQ(open("C:\\S.DAT", held, kOpenOrCreate, OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE), NO_ERROR);
    EXPECT_EQ(open("C:\\S.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY),
              ULONG(ERROR_SHARING_VIOLATION));
    // Other processes see the hold as an exclusive lock on the file.
    std::string probe = "flock -n -s " + root + "/S.DAT true";
    EXPECT_NE(std::system(probe.c_str()), 0);
    DosClose(held);
    EXPECT_EQ(std::system(probe.c_str()), 0);
    ASSERT_EQ(open("C:\\S.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY), NO_ERROR);
    DosClose(h);

    // Deny write: readers come in, writers do not.
    ASSERT_EQ(open("C:\\S.DAT", held, kOpenOrCreate, OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY), NO_ERROR);
    ASSERT_EQ(open("C:\\S.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY), NO_ERROR);
    DosClose(h);
    EXPECT_EQ(open("C:\\S.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY),
              ULONG(ERROR_SHARING_VIOLATION));
    // A new open that would deny what the holder does is refused as well.
    EXPECT_EQ(open("C:\\S.DAT", h, kOpenOrCreate, OPEN_SHARE_DENYREAD | OPEN_ACCESS_READONLY),
              ULONG(ERROR_SHARING_VIOLATION));
    DosClose(held);
}

TEST(SysInfo, TheBootDriveIsC) {
    ULONG v[5] = {0};
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, v, 4), NO_ERROR);
    EXPECT_EQ(v[0], 3u);
    ASSERT_EQ(DosQuerySysInfo(1, 5, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[0], 260u);
    EXPECT_EQ(v[4], 3u);
    EXPECT_EQ(DosQuerySysInfo(1, 5, v, 8), ULONG(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(DosQuerySysInfo(5, 1, v, sizeof v), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DosQuerySysInfo(0, 0, v, sizeof v), ULONG(ERROR_INVALID_PARAMETER));
}

} // namespace
