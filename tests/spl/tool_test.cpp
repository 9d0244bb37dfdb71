// The vxspl tool: its exit codes and what it prints; and the spooler in a
// process without a host root.
#include "spl_fixture.h"

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Runs the vxspl binary as a separate process through the shell and checks its exit status,
// standard output and standard error. Some tests also call the spooler in the test process on the
// same root, so the two sides can agree only through the store on disk. The fixture gives each
// test a fresh root, which is why job ids can be written as plain 1 and 2. The last test stands
// outside the fixture and runs a probe program instead.
struct ToolRun {
    // Stays -1 when the shell did not exit normally, for instance when a signal ended it, so it
    // matches no exit code a test expects.
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, just as an empty file does. An empty result
// therefore proves nothing unless the exit status is checked too.
std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Tool : public SplTest {
protected:
    // The arguments go into the shell command as they stand, so one string can hold several words
    // and the caller must quote paths. Each run overwrites the same two capture files, so they are
    // read back before returning.
    ToolRun vxspl(const std::string &args, bool withRoot = true) {
        std::string out = root_ + "/.out", err = root_ + "/.err";
        std::string cmd = std::string("'") + VXSPL_TOOL + "' " + (withRoot ? "--root '" + root_ + "' " : "") + args +
                          " > '" + out + "' 2> '" + err + "'";
        ToolRun r;
        int st = system(cmd.c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    // The temporary stream is closed at the end of its statement, so the content is written out
    // before a tool run opens the path. The file goes away with the root in TearDown.
    std::string file(const std::string &name, const std::string &content) {
        std::string path = root_ + "/" + name;
        std::ofstream(path) << content;
        return path;
    }
};

TEST_F(Tool, BadArgumentsPrintTheUsageAndExit2) {
    const char *cases[] = {
        "",
        "bogus",
        "jobs",
        "jobs A B",
        "queues extra",
        "hold VXQUEUE1",
        "hold VXQUEUE1 abc",
        "release VXQUEUE1 -3",
        "submit VXQUEUE1",
        "submit VXQUEUE1 f --doc",
        "submit VXQUEUE1 f --colour red",
        "--root",
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        // The lone --root must be the whole command line to lack its value; after the usual prefix
        // it would be a second --root. The other cases keep the test's root.
        ToolRun r = vxspl(c, std::string(c) != "--root");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: vxspl"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
}

// The code depends on which lookup fails: holding job 1 of an unknown queue gives 2150, while job
// 999 of a known queue gives 2151.
TEST_F(Tool, UnknownQueuesAndJobsExit1WithTheSpoolersCode) {
    std::string f = file("data.txt", "x");
    struct Case {
        std::string args;
        const char *code;
    } cases[] = {
        {"jobs NOSUCH", "2150"},
        {"submit NOSUCH " + f, "2150"},
        {"hold NOSUCH 1", "2150"},
        {"hold VXQUEUE1 999", "2151"},
        {"release VXQUEUE1 999", "2151"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = vxspl(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.code), std::string::npos) << r.err;
    }
    // An unreadable file counts as a failed operation, exit 1, and not as bad usage, exit 2.
    ToolRun missing = vxspl("submit VXQUEUE1 " + root_ + "/no-such-file");
    EXPECT_EQ(missing.status, 1);
}

TEST_F(Tool, SubmitPrintsTheIdAloneAndTheJobIsListed) {
    std::string f = file("report.txt", std::string(1500, 'r'));
    ToolRun s1 = vxspl("submit VXQUEUE1 '" + f + "'");
    ASSERT_EQ(s1.status, 0) << s1.err;
    EXPECT_EQ(s1.out, "1\n");
    ToolRun s2 = vxspl("submit VXQUEUE1 '" + f + "' --doc Quarterly --user ALICE --hold");
    ASSERT_EQ(s2.status, 0) << s2.err;
    EXPECT_EQ(s2.out, "2\n");

    ToolRun jobs = vxspl("jobs VXQUEUE1");
    ASSERT_EQ(jobs.status, 0);
    std::istringstream lines(jobs.out);
    std::string header, l1, l2, extra;
    std::getline(lines, header);
    std::getline(lines, l1);
    std::getline(lines, l2);
    // A third job line would make this read succeed, so the listing must be exactly a header and
    // two jobs.
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_NE(header.find("STATUS"), std::string::npos);
    EXPECT_NE(l1.find("queued"), std::string::npos);
    EXPECT_NE(l1.find("report.txt"), std::string::npos);
    EXPECT_NE(l1.find("1500"), std::string::npos);
    EXPECT_NE(l2.find("held"), std::string::npos);
    EXPECT_NE(l2.find("ALICE"), std::string::npos);
    EXPECT_NE(l2.find("Quarterly"), std::string::npos);

    // What the tool did is what the spooler holds.
    ULONG need = 0;
    std::vector<unsigned char> buf(4096);
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", 2, 2, buf.data(), 4096, &need), NO_ERROR);
    // The record lies at the front of the buffer, and the mask leaves only the queue state of its
    // status word.
    EXPECT_EQ(reinterpret_cast<PRJINFO2 *>(buf.data())->fsStatus & PRJ_QSTATUS, PRJ_QS_PAUSED);
    ToolRun rel = vxspl("release VXQUEUE1 2");
    EXPECT_EQ(rel.status, 0);
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", 2, 2, buf.data(), 4096, &need), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<PRJINFO2 *>(buf.data())->fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    // The second release fails because the job is already queued; the hold after it shows that the
    // job can still be changed.
    EXPECT_EQ(vxspl("release VXQUEUE1 2").status, 1) << "not held any more";
    EXPECT_EQ(vxspl("hold VXQUEUE1 2").status, 0);
}

// Words are looked for anywhere in the output, so column order and added rows do not matter, but a
// renamed default fails. The empty VXQUEUE2 must still print its header.
TEST_F(Tool, TablesListTheFactoryDefaults) {
    struct Case {
        const char *args;
        std::vector<const char *> words;
    } cases[] = {
        {"queues", {"QUEUE", "VXQUEUE1", "VXQUEUE2", "PRINTER1", "XKENULL.XKE Null Printer"}},
        {"printers", {"PRINTER1", "PRINTER2", "PRINTER3", "LPT1", "XKETEXT"}},
        {"drivers", {"XKENULL", "XKETEXT"}},
        {"ports", {"LPT1", "LPT3", "COM1", "PARALLEL", "C:\\CALYX\\DLL\\HPPD.PDR"}},
        {"jobs VXQUEUE2", {"JOB", "DOCUMENT"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = vxspl(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const char *w : c.words)
            EXPECT_NE(r.out.find(w), std::string::npos) << w;
    }
}

TEST_F(Tool, ADocumentBeingSpooledIsAJobForOthersOnlyOnceItEnds) {
    std::string q = "VXQUEUE2";
    // Only the queue name is filled in and the count passed is 1, so the open has to work without
    // the datatype and parameters that Submit supplies.
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = q.data();
    HSPL h = SplQmOpen("*", 1, reinterpret_cast<PQMOPENDATA>(&dop));
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(SplQmStartDoc(h, "Unfinished"));
    // The length 3 leaves out the terminating zero. The cast is there because the call takes a
    // non-const pointer.
    ASSERT_TRUE(SplQmWrite(h, 3, const_cast<char *>("abc")));
    // Here, the job shows as spooling; another process does not see it yet.
    ULONG need = 0;
    std::vector<unsigned char> buf(4096);
    ULONG r = 0, t = 0;
    ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE2", 2, buf.data(), 4096, &r, &t, &need, nullptr), NO_ERROR);
    ASSERT_EQ(r, 1u);
    EXPECT_EQ(reinterpret_cast<PRJINFO2 *>(buf.data())->fsStatus & PRJ_QSTATUS, PRJ_QS_SPOOLING);
    ToolRun during = vxspl("jobs VXQUEUE2");
    EXPECT_EQ(during.out.find("Unfinished"), std::string::npos) << during.out;
    // The id is nonzero on success. The next listing comes after both the end of the document and
    // the close, so it does not show which of them makes the job visible to others.
    ULONG id = SplQmEndDoc(h);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(SplQmClose(h));
    ToolRun after = vxspl("jobs VXQUEUE2");
    EXPECT_NE(after.out.find("Unfinished"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("queued"), std::string::npos);
}

TEST_F(Tool, ResetEmptiesTheQueues) {
    std::string f = file("d.txt", "d");
    ASSERT_EQ(vxspl("submit VXQUEUE2 '" + f + "'").status, 0);
    ToolRun reset = vxspl("reset");
    EXPECT_EQ(reset.status, 0);
    ToolRun jobs = vxspl("jobs VXQUEUE2");
    // One newline means the header alone; a job left over would make it two, and a listing that
    // printed nothing would give zero.
    EXPECT_EQ(std::count(jobs.out.begin(), jobs.out.end(), '\n'), 1) << jobs.out;
}

TEST_F(Tool, TheDefaultRootIsTheProgramsPerUserFolder) {
    struct Case {
        std::string env, db;
    } cases[] = {
        {"XDG_DATA_HOME='" + root_ + "/xdg'", root_ + "/xdg/prnprobe/root/SPOOL/SPOOL.DB"},
        {"-u XDG_DATA_HOME HOME='" + root_ + "/home'", root_ + "/home/.local/share/prnprobe/root/SPOOL/SPOOL.DB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.env);
        std::string cmd = "env " + c.env + " '" + VXSPL_TOOL + "' queues > /dev/null 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0);
        struct stat st;
        EXPECT_EQ(stat(c.db.c_str(), &st), 0);
    }
}

// A plain TEST, because the fixture's SetUp would set a host root. The probe is a process of its
// own, untouched by roots that other tests set in this one.
TEST(NoRoot, EveryCallAnswersThatTheSpoolerIsNotRunning) {
    std::string cmd = std::string("'") + SPL_NOROOT_PROBE + "'";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned long a = 0, b = 0, c = 0;
    // All three numbers must be read, or the zeros set above would be compared as if they were
    // answers.
    ASSERT_EQ(fscanf(p, "%lu %lu %lu", &a, &b, &c), 3);
    pclose(p);
    EXPECT_EQ(a, static_cast<unsigned long>(NERR_SpoolerNotRunning));
    EXPECT_EQ(b, static_cast<unsigned long>(NERR_SpoolerNotRunning));
    EXPECT_EQ(c, static_cast<unsigned long>(NERR_SpoolerNotRunning));
}

} // namespace
