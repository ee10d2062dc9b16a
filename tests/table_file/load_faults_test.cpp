// Loads whose system calls or allocations fail, files that change while they
// are read, and files whose text ends long before the size they claim: a
// load gives the whole table, false, or the open error, never part of a
// table and never another exception.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "platform/core/system_calls.h"
#include "table_file/sy_db.h"
#include "tests/support/failing_allocation.h"
#include "tests/table_file/table_file_test_support.h"

namespace {

using namespace table_file_test;
using system_calls::Call;

// A table of four columns that the one pass reads; with twoPasses a text
// before the first number of its last column, near the end, leaves it to
// the two passes.
std::string Table(bool twoPasses, int records = 40) {
    std::string file = kHead + "\"Name\",\"Count\",\"Paid\",\"Note\",\r\n";
    for (int r = 0; r < records; ++r) {
        const char* note = r + 2 == records && twoPasses ? "\"7\""
                           : r + 1 == records            ? "5"
                                                         : "null";
        file += "\"name " + std::to_string(r) + "\"," + std::to_string(r * 7) + ".5," +
                (r % 2 ? "true," : "false,") + note + ",\r\n";
    }
    return file + "4);\r\n";
}

// Texts of a hundred bytes: over a megabyte in all, so that its arrays are
// mapped from the system.
std::string LargeTable() {
    std::string file = kHead + "\"Text\",\"Number\",\r\n";
    for (int r = 0; r < 12000; ++r)
        file += "\"" + std::string(96, static_cast<char>('a' + r % 26)) + "\"," +
                std::to_string(r) + ",\r\n";
    return file + "2);\r\n";
}

std::string Dump(TClientDataSet& ds) {
    std::string out;
    for (const std::string& d : DefsOf(ds)) out += d + " ";
    for (const Texts& row : RecordsOf(ds)) {
        out += "\n";
        for (const std::string& v : row) out += v + "|";
    }
    return out;
}

bool Untouched(TClientDataSet& ds) {
    return ds.Active() && ds.IndexDefs().Count() == 1 && DefsOf(ds) == Texts{"old:S:10"} &&
           RecordsOf(ds) == Rows{{"'v"}};
}

// What a failed reading leaves once the first four lines were read.
bool ClosedAndEmpty(TClientDataSet& ds) {
    return !ds.Active() && ds.FieldDefs().Count() == 0 && ds.IndexDefs().Count() == 0;
}

std::string OpenError(const std::string& path, const std::string& reason) {
    return "Datei " + path + " kann nicht geöffnet werden. " + reason;
}

// How one load ended.
struct Ending {
    bool loaded = false;
    std::string error;  // the open error's message
    std::string other;  // any other exception
};

// Loads path into ds; arm makes the calls fail, disarm stops that (once,
// before anything else allocates).
Ending LoadArmed(const std::string& path, TClientDataSet& ds, const std::function<void()>& arm,
                 const std::function<void()>& disarm) {
    Ending ending;
    arm();
    try {
        ending.loaded = LoadTableFile(path, ds);
        disarm();
    } catch (const EFOpenError& e) {
        disarm();
        ending.error = e.Message();
    } catch (const std::bad_alloc&) {
        disarm();
        ending.other = "std::bad_alloc";
    } catch (...) {
        disarm();
        ending.other = "another exception";
    }
    return ending;
}

TEST(LoadFaultsTest, EachCallFailingInTurnGivesTheWholeTableFalseOrTheOpenError) {
    ScratchDir dir;
    const std::string path = dir.File("t.qmt");
    const struct {
        const char* what;
        std::string file;
        size_t block;
        bool mapOnly;  // a file too large to try every call of other kinds
    } files[] = {{"one pass", Table(false), 64, false},
                 {"two passes", Table(true), 64, false},
                 {"arrays mapped", LargeTable(), size_t{64} << 10, true}};
    const struct {
        const char* what;
        bool allocation;  // operator new, else the system call
        Call call;
        int err;
    } kinds[] = {{"open", false, Call::Open, EACCES},
                 {"stat", false, Call::Stat, EIO},
                 {"read", false, Call::Read, EIO},
                 {"map", false, Call::Map, ENOMEM},
                 {"allocation", true, Call::Open, ENOMEM}};
    for (const auto& f : files) {
        for (const uint64_t windowFrom : {uint64_t{0}, UINT64_MAX}) {
            SCOPED_TRACE(std::string(f.what) + (windowFrom == 0 ? ", window" : ", read whole"));
            ReadingSizes sizes(windowFrom, f.block);
            WriteBytes(path, f.file);
            TClientDataSet whole;
            system_faults::Reset();
            ASSERT_TRUE(LoadTableFile(path, whole));
            // The file is opened once, also when it is read again for the two passes.
            EXPECT_EQ(system_faults::Calls(Call::Open), 1);
            const std::string expected = Dump(whole);

            for (const auto& k : kinds) {
                if (f.mapOnly && k.call != Call::Map) continue;
                long n = 1;
                for (;; ++n) {
                    SCOPED_TRACE(std::string(k.what) + " " + std::to_string(n));
                    TClientDataSet ds;
                    MakeOldTable(ds);
                    long made = -1;
                    const Ending e = LoadArmed(
                        path, ds,
                        [&] {
                            system_faults::Reset();
                            if (k.allocation) {
                                failing_allocation::FailNth(n);
                            } else {
                                system_faults::Fail(k.call, n, k.err);
                            }
                        },
                        [&] {
                            made = k.allocation ? failing_allocation::Count()
                                                : system_faults::Calls(k.call);
                            failing_allocation::Stop();
                            system_faults::Reset();
                        });
                    EXPECT_EQ(e.other, "");
                    if (e.loaded) {
                        EXPECT_EQ(Dump(ds), expected) << "a table loaded must be whole";
                    } else if (!e.error.empty()) {
                        EXPECT_EQ(e.error, OpenError(path, std::strerror(k.err)));
                        EXPECT_TRUE(Untouched(ds) || ClosedAndEmpty(ds));
                    } else {
                        EXPECT_FALSE(ds.Active());
                        EXPECT_EQ(ds.IndexDefs().Count(), 0);
                    }
                    if (made < n) break;
                }
                if (!k.allocation && k.call == Call::Read && !f.mapOnly) {
                    EXPECT_GT(n, 10) << "reads in blocks";
                }
            }
        }
    }
}

// Changes another process might make to the file between two reads.
void CutShort(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(
        ::truncate(path.c_str(), static_cast<off_t>(bytes.find("\r\n", bytes.size() / 2) + 2)), 0);
}

void Grow(const std::string& path) {
    WriteBytes(path, ReadBytes(path) + "\"more\",1,true,null,\r\n");
}

// One byte written where it stands, the size kept; the time of the change
// is set one second on, as a clock that has ticked would have it.
void WriteInPlace(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "9", 1, 200), 1);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

void Replace(const std::string& path) {
    WriteBytes(path + ".new", Table(false, 3));
    ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST(LoadFaultsTest, AFileThatChangesWhileItIsReadIsNeverLoaded) {
    ScratchDir dir;
    const std::string path = dir.File("t.qmt");
    const std::string changed = OpenError(path, "Die Datei wurde beim Lesen geändert");
    const struct {
        const char* what;
        void (*change)(const std::string&);
        bool loadsTheOldTable;  // the file opened is read whole
    } changes[] = {{"cut short at a line's end", CutShort, false},
                   {"grown by a line", Grow, false},
                   {"written where it stands", WriteInPlace, false},
                   {"replaced by another file", Replace, true}};
    const struct {
        const char* what;
        bool twoPasses;
        uint64_t windowFrom;
        bool untouched;  // an error leaves the dataset untouched, else closed and empty
    } ways[] = {{"read whole", false, UINT64_MAX, true},
                {"through the window", false, 0, false},
                {"the window, then read again for the two passes", true, 0, false}};
    for (const auto& w : ways) {
        ReadingSizes sizes(w.windowFrom, 64);
        WriteBytes(path, Table(w.twoPasses));
        TClientDataSet whole;
        system_faults::Reset();
        ASSERT_TRUE(LoadTableFile(path, whole));
        const long reads = system_faults::Calls(Call::Read);
        const std::string expected = Dump(whole);
        for (const auto& c : changes) {
            // Early on, and within the last reading of the file.
            for (const long before : {2L, reads - 1}) {
                SCOPED_TRACE(std::string(w.what) + ", " + c.what + " before read " +
                             std::to_string(before));
                WriteBytes(path, Table(w.twoPasses));
                TClientDataSet ds;
                MakeOldTable(ds);
                const Ending e = LoadArmed(
                    path, ds,
                    [&] {
                        system_faults::Reset();
                        system_faults::Before(Call::Read, before, [&] { c.change(path); });
                    },
                    [] { system_faults::Reset(); });
                EXPECT_EQ(e.other, "");
                if (c.loadsTheOldTable) {
                    EXPECT_TRUE(e.loaded) << e.error;
                    EXPECT_EQ(Dump(ds), expected);
                    continue;
                }
                EXPECT_FALSE(e.loaded);
                EXPECT_EQ(e.error, changed);
                EXPECT_TRUE(w.untouched ? Untouched(ds) : ClosedAndEmpty(ds));
            }
        }
    }
}

// The highest memory the program has held so far, in MB.
long PeakMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The text ends at its first NUL byte: a file of a table and then a hole of
// 3 GiB (which takes no room on the disk) loads the table in the memory of
// its text, whichever way it is read.
TEST(LoadFaultsTest, AFileWhoseTextEndsAtANulIsReadNoFurther) {
    ScratchDir dir;
    const std::string path = dir.File("sparse.qmt");
    const struct {
        const char* what;
        bool twoPasses;
        uint64_t windowFrom;
    } ways[] = {{"through the window", false, uint64_t{4} << 20},
                {"the window, then read again for the two passes", true, uint64_t{4} << 20},
                {"read whole", false, UINT64_MAX}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        ReadingSizes sizes(w.windowFrom, size_t{1} << 20);
        WriteBytes(path, Table(w.twoPasses));
        if (::truncate(path.c_str(), off_t{3} << 30) != 0) GTEST_SKIP() << "no sparse files here";
        const long peak = PeakMb();
        TClientDataSet ds;
        ASSERT_TRUE(LoadTableFile(path, ds));
        EXPECT_EQ(RecordsOf(ds).size(), 40u);
        EXPECT_LT(PeakMb() - peak, 256) << "MB more at the peak";
    }
}

}  // namespace
