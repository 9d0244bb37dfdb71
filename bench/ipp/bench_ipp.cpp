// VXIPP.PDR against ippeveprinter on loopback, with baselines measured in
// the same run against the same printer:
//
//  - a 10 MB job through the driver (SplPdOpen, SplPdWrite in 64 KB pieces,
//    SplPdClose: Create-Job and a streamed Send-Document, up to the
//    printer's answer) against ipptool printing the same file (Print-Job,
//    up to the printer's answer); throughput ratio, goal >= 0.8.  ipptool's
//    time holds its own start, measured apart (one small request) and
//    reported with the ratio without it;
//  - a BIDI status query (BIDI_Q_STATUS through SplPdQuery: a connection
//    and one Get-Printer-Attributes) against one Get-Printer-Attributes
//    made with the IPP library directly (a connection and the request with
//    the same attributes); time ratio, goal <= 1.5.
//
// Rounds alternate between the two sides; the median of each counts.
#include "ipp_fixture.h"

#include <calyx/kernel.h>
#include <calyx/portdrv.h>

#include <cups/cups.h>

#include <algorithm>
#include <random>

namespace {

using ipptest::Printer;

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Spread(const std::vector<double> &v) {
    if (v.empty())
        return 0;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

void Ratio(const char *what, double ratio, const char *goal, bool met) {
    printf("  RATIO %-44s %.3f  goal %s: %s\n", what, ratio, goal, met ? "met" : "NOT met");
}

template <class T> T Entry(HMODULE h, const char *name) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(h, 0, name, &pfn) != NO_ERROR)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
}

void ClearSpool(const Printer &p) { ipptest::Run("rm -f '" + p.Spool() + "'/* 2>/dev/null"); }

// The attributes the driver's status query asks for.
const char *const kStatusAttributes[] = {"printer-state", "printer-state-reasons", "printer-state-message",
                                         "marker-levels", "marker-low-levels",     "marker-names",
                                         "marker-types"};

double DirectStatus(const Printer &p) {
    double t0 = Now();
    http_t *http = httpConnect2("127.0.0.1", p.Port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (http == nullptr)
        return -1;
    ipp_t *req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    std::string uri = p.Uri();
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(sizeof kStatusAttributes / sizeof kStatusAttributes[0]), nullptr,
                  kStatusAttributes);
    ipp_t *resp = cupsDoRequest(http, req, "/ipp/print");
    bool ok = resp != nullptr && ippGetStatusCode(resp) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(resp);
    httpClose(http);
    return ok ? Now() - t0 : -1;
}

} // namespace

int main(int argc, char **argv) {
    bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
    printf("bench_ipp (%s build%s)\n", IPPBENCH_BUILD_TYPE, quick ? ", quick" : "");
    Printer printer;
    std::string why = printer.Start(IPP_TEST_DATA "/printer.conf");
    if (!why.empty())
        return fprintf(stderr, "bench_ipp: %s\n", why.c_str()), 1;
    std::string root = MakeTempRoot("prnprobe-ippbench");
    if (root.empty())
        return 1;
    CalyxSetHostRoot(root.c_str());
    HMODULE hmod = 0;
    char fail[128] = {0};
    if (DosLoadModule(fail, sizeof fail, "VXIPP.PDR", &hmod) != NO_ERROR)
        return fprintf(stderr, "bench_ipp: VXIPP.PDR cannot be loaded\n"), 1;
    auto setUri = Entry<ULONG(APIENTRY *)(HAB, PSZ, PSZ)>(hmod, "VXIPPSETPORTURI");
    auto open = Entry<PFNSPLPDOPEN>(hmod, "SPLPDOPEN");
    auto write = Entry<PFNSPLPDWRITE>(hmod, "SPLPDWRITE");
    auto close = Entry<PFNSPLPDCLOSE>(hmod, "SPLPDCLOSE");
    auto query = Entry<PFNSPLPDQUERY>(hmod, "SPLPDQUERY");
    std::string uri = printer.Uri();
    if (setUri == nullptr || setUri(0, const_cast<PSZ>("IPPB"), const_cast<PSZ>(uri.c_str())) != NO_ERROR)
        return fprintf(stderr, "bench_ipp: the port cannot be set\n"), 1;

    // The job: a document the printer takes (a PDF header), 10 MB.
    const size_t size = 10u << 20;
    std::string data(size, '\0');
    std::mt19937 gen(3);
    for (char &c : data)
        c = static_cast<char>(gen());
    memcpy(&data[0], "%PDF-1.7\n", 9);
    std::string file = root + "/job.pdf";
    {
        std::ofstream f(file, std::ios::binary);
        f << data;
    }
    const size_t kPiece = 65536;
    const int rounds = quick ? 3 : 7;
    std::vector<double> driver, tool;
    std::string ipptoolCmd = "ipptool -T 60 -f '" + file + "' " + uri + " print-job.test >/dev/null 2>&1";
    for (int r = 0; r < rounds; ++r) {
        ClearSpool(printer);
        double t0 = Now();
        HFILE h = 0;
        ULONG flags = 0, written = 0;
        APIRET rc = open(const_cast<PSZ>("IPPB"), &h, &flags, nullptr);
        for (size_t at = 0; rc == NO_ERROR && at < size; at += kPiece)
            rc = write(h, &data[at], static_cast<ULONG>(std::min(kPiece, size - at)), &written);
        if (rc == NO_ERROR)
            rc = close(h);
        else
            close(h);
        if (rc != NO_ERROR)
            return fprintf(stderr, "bench_ipp: the job through VXIPP.PDR failed, rc = %lu\n",
                           static_cast<unsigned long>(rc)),
                   1;
        driver.push_back(Now() - t0);
        ClearSpool(printer);
        // The printer may still be finishing the last job: ipptool would
        // be answered "busy"; wait until it is idle.
        ipptest::WaitFor([&] { return printer.Ipptool("get-jobs.test").find("job-id (integer)") == std::string::npos; },
                         std::chrono::seconds(5));
        t0 = Now();
        if (ipptest::Run(ipptoolCmd) != 0)
            return fprintf(stderr, "bench_ipp: ipptool could not print the file\n"), 1;
        tool.push_back(Now() - t0);
        ipptest::WaitFor([&] { return printer.Ipptool("get-jobs.test").find("job-id (integer)") == std::string::npos; },
                         std::chrono::seconds(5));
    }
    // What ipptool costs besides the job: its start and one small request.
    std::vector<double> start;
    std::string idleCmd = "ipptool -T 10 " + uri + " get-printer-attributes.test >/dev/null 2>&1";
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        ipptest::Run(idleCmd);
        start.push_back(Now() - t0);
    }
    double md = Median(driver) * 1e3, mt = Median(tool) * 1e3, ms = Median(start) * 1e3;
    printf("  10 MB job through VXIPP.PDR: %.1f ms median (%.0f MB/s, spread %.1f ms)\n", md, 10e3 / md,
           Spread(driver) * 1e3);
    printf("  10 MB job with ipptool print-job: %.1f ms median (%.0f MB/s, spread %.1f ms)\n", mt, 10e3 / mt,
           Spread(tool) * 1e3);
    printf("  ipptool start and one Get-Printer-Attributes: %.1f ms median (part of its job time)\n", ms);
    Ratio("job throughput / ipptool's", mt / md, ">= 0.8", mt / md >= 0.8);
    Ratio("job throughput / ipptool's without its start", (mt - ms) / md, "none (reported)", true);

    // The status query round trip.
    const int n = quick ? 50 : 300;
    std::vector<double> bidi, direct;
    std::vector<BYTE> out(BIDI_QUERY_BUFFER_SIZE);
    for (int i = 0; i < n; ++i) {
        ULONG cb = static_cast<ULONG>(out.size());
        ULONG want = 0xFF;
        double t0 = Now();
        APIRET rc = query(const_cast<PSZ>("IPPB"), TYPE_LONG_WAIT, BIDI_Q_STATUS, &want, sizeof want, out.data(), &cb);
        double t = Now() - t0;
        if (rc != NO_ERROR)
            return fprintf(stderr, "bench_ipp: the status query failed, rc = %lu\n", static_cast<unsigned long>(rc)), 1;
        bidi.push_back(t);
        t = DirectStatus(printer);
        if (t < 0)
            return fprintf(stderr, "bench_ipp: the direct request failed\n"), 1;
        direct.push_back(t);
    }
    double mb = Median(bidi) * 1e6, mr = Median(direct) * 1e6;
    printf("  BIDI_Q_STATUS through VXIPP.PDR: %.0f us median (spread %.0f us)\n", mb, Spread(bidi) * 1e6);
    printf("  Get-Printer-Attributes with libcups: %.0f us median (spread %.0f us)\n", mr, Spread(direct) * 1e6);
    Ratio("status query time / direct request's", mb / mr, "<= 1.5", mb / mr <= 1.5);

    DosFreeModule(hmod);
    RemoveTempRoot(root);
    return 0;
}
