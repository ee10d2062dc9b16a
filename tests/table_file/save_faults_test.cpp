// Saving while system calls and allocations fail, and saves killed part way:
// a save gives false with the old file byte for byte and nothing else left
// behind, or true with the new file; a killed save leaves no temporary file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/system_calls.h"
#include "table_file/sy_db.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/read_only_folder.h"
#include "tests/table_file/table_file_test_support.h"

namespace {

using namespace table_file_test;
using system_calls::Call;

// How the file is saved: replaced by a new file made without a name, or
// under a temporary name (where the file system makes no file without one);
// or overwritten where it stands, for a file with a second hard link (its old
// text copied beside it, without a name until whole, or named at once) or in
// a folder that takes no new file (the copy in the cache folder).
enum class Way { Replace, ReplaceNamed, InPlace, InPlaceNamed, InPlaceNoFolder };

bool Named(Way way) {
    return way == Way::ReplaceNamed || way == Way::InPlaceNamed;
}

bool InPlace(Way way) {
    return way != Way::Replace && way != Way::ReplaceNamed;
}

// A table of records rows, of about 32 bytes each.
void FillTable(TClientDataSet& ds, int records, const std::string& tag) {
    MakeTable(ds, {{"Name", ftString, 60}, {"Amount", ftFloat}, {"Paid", ftBoolean}});
    for (int r = 0; r < records; ++r) {
        ds.Append();
        ds.Fields()[0].SetAsString(tag + " \"r\\" + std::to_string(r));
        ds.Fields()[1].SetAsFloat(r / 8.0);
        ds.Fields()[2].SetAsBoolean(r % 3 == 0);
        ds.Post();
    }
}

class SaveFaultsTest : public testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        // The old file is a small table; the new one's text spans two of the
        // writer's pieces of a megabyte.
        TClientDataSet old;
        FillTable(old, 2000, "old");
        ASSERT_TRUE(SaveTableFile(file_, '"', old));
        oldBytes_ = ReadBytes(file_);
        FillTable(ds_, 40000, "new");
        ASSERT_TRUE(SaveTableFile(file_, '"', ds_));
        newBytes_ = ReadBytes(file_);
        ASSERT_GT(newBytes_.size(), size_t{1} << 20);
        if (GetParam() == Way::InPlace || GetParam() == Way::InPlaceNamed) {
            ASSERT_EQ(::link(file_.c_str(), link_.c_str()), 0);
            expected_ = {"link.qmt", "t.qmt"};
        }
    }
    void TearDown() override {
        system_faults::Reset();
        failing_allocation::Stop();
    }

    // The old file, readable by its group too.
    void PutOldFile() {
        WriteBytes(file_, oldBytes_);
        ::chmod(file_.c_str(), 0640);
    }
    // From now on, calls fail as the way asks.
    void StartFaults() {
        system_faults::Reset();
        if (Named(GetParam())) system_faults::Fail(Call::Unnamed, 1, EOPNOTSUPP, true);
    }
    // The copies of the old text, beside the file, in the cache folder and
    // in the temporary folder.
    Texts Copies() const {
        Texts copies;
        for (const ScratchDir* dir : {&dir_, &cache_, &temp_}) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(dir->Path())) {
                if (e.path().filename().string().rfind("t.qmt.old-", 0) == 0)
                    copies.push_back(e.path().string());
            }
        }
        return copies;
    }
    // Checks what a save that returned saved left behind, and removes any
    // copy that it left. lasting: the failure lasted, so that the old text
    // could not go back either.
    void Check(bool saved, bool lasting, bool copyMayStay) {
        const std::string now = ReadBytes(file_);
        const Texts copies = Copies();
        if (saved) {
            EXPECT_TRUE(now == newBytes_) << "neither the new file nor false";
        } else if (lasting && InPlace(GetParam()) && now != oldBytes_) {
            // Neither text could be written: the file reads as no table, the
            // copy holds the old text.
            EXPECT_EQ(now.substr(0, 1), std::string(1, '\0'));
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_TRUE(ReadBytes(copies[0]) == oldBytes_);
            copyMayStay = true;
        } else {
            EXPECT_TRUE(now == oldBytes_) << "false, but the old file changed";
        }
        if (InPlace(GetParam()) && GetParam() != Way::InPlaceNoFolder) {
            EXPECT_TRUE(ReadBytes(link_) == now) << "the hard link was split off";
        }
        struct stat st {};
        ASSERT_EQ(::stat(file_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        Texts entries = dir_.Entries();
        if (copyMayStay) {
            for (const std::string& copy : copies) {
                std::filesystem::remove(copy);
            }
            entries = dir_.Entries();
        } else {
            EXPECT_EQ(copies, Texts{});
        }
        EXPECT_EQ(entries, expected_);
    }

    ScratchDir dir_;
    ScratchDir cache_;
    ScratchDir temp_;
    // Copies that cannot stand beside their file go to these folders.
    ScopedEnv cacheEnv_{"XDG_CACHE_HOME", cache_.Path().string()};
    ScopedEnv tempEnv_{"TMPDIR", temp_.Path().string()};
    const std::string file_ = dir_.File("t.qmt");
    const std::string link_ = dir_.File("link.qmt");
    Texts expected_ = {"t.qmt"};
    TClientDataSet ds_;
    std::string oldBytes_, newBytes_;
};

// Each call of each kind fails in turn (once, or from then on), then each
// allocation.
TEST_P(SaveFaultsTest, EachCallFailingInTurnKeepsTheOldFileOrSavesTheNewOne) {
    std::optional<ReadOnlyFolder> readOnly;
    if (GetParam() == Way::InPlaceNoFolder) {
        readOnly.emplace(dir_.Path().string(), /*files=*/false);
        if (!readOnly->Blocks()) GTEST_SKIP() << "this file system cannot make a folder read-only";
    }
    const struct {
        Call call;
        int err;
        bool lasting;
    } faults[] = {{Call::Open, EIO, false},
                  {Call::Open, EACCES, false},
                  {Call::Unnamed, EIO, false},
                  {Call::Unnamed, EACCES, false},
                  {Call::Unnamed, EOPNOTSUPP, false},
                  {Call::Stat, EIO, false},
                  {Call::Read, EIO, false},
                  {Call::Write, ENOSPC, false},
                  {Call::Write, ENOSPC, true},
                  {Call::Sync, EIO, false},
                  {Call::Sync, EIO, true},
                  {Call::Truncate, EIO, false},
                  {Call::Allocate, ENOSPC, false},
                  {Call::Allocate, EOPNOTSUPP, false},
                  {Call::Link, EIO, false},
                  {Call::Link, EPERM, false},
                  {Call::Rename, EIO, false},
                  {Call::Rename, EPERM, false},
                  {Call::Unlink, EIO, false},
                  {Call::Chmod, EPERM, false},
                  {Call::Chown, EPERM, false},
                  {Call::Close, EIO, false},
                  {Call::Map, ENOMEM, false}};
    for (const auto& f : faults) {
        if (Named(GetParam()) && f.call == Call::Unnamed) continue;
        for (long n = 1;; ++n) {
            SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(f.call)) + ", error " +
                         std::to_string(f.err) + (f.lasting ? " from" : " at") + " call " +
                         std::to_string(n));
            PutOldFile();
            StartFaults();
            system_faults::Fail(f.call, n, f.err, f.lasting);
            const bool saved = SaveTableFile(file_, '"', ds_);
            const long calls = system_faults::Calls(f.call);
            system_faults::Reset();
            // A copy that the save could not remove after the new text was
            // on the disk stays; the save succeeded all the same.
            Check(saved, f.lasting, saved && f.call == Call::Unlink);
            if (calls < n) break;
        }
    }
    for (long n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        PutOldFile();
        StartFaults();
        failing_allocation::FailNth(n);
        const bool saved = SaveTableFile(file_, '"', ds_);
        const long count = failing_allocation::Count();
        failing_allocation::Stop();
        system_faults::Reset();
        Check(saved, false, false);
        if (count < n) break;
    }
}

// A save killed at each call of each kind in turn (in a child process). Only
// where new files are made without a name: one named from the start stays
// when the save dies.
using SaveKilledTest = SaveFaultsTest;

TEST_P(SaveKilledTest, AtAnyCallLeavesNoTemporaryFile) {
    std::optional<ReadOnlyFolder> readOnly;
    if (GetParam() == Way::InPlaceNoFolder) {
        readOnly.emplace(dir_.Path().string(), /*files=*/false);
        if (!readOnly->Blocks()) GTEST_SKIP() << "this file system cannot make a folder read-only";
    }
    for (int kind = 0; kind < static_cast<int>(Call::kCount); ++kind) {
        const auto call = static_cast<Call>(kind);
        for (long n = 1;; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n) + " of kind " +
                         std::to_string(kind));
            PutOldFile();
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                StartFaults();
                system_faults::KillAt(call, n);
                ::_exit(SaveTableFile(file_, '"', ds_) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (!killed) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                Check(true, false, false);
                break;
            }
            // The file holds the old text or the new one; or it reads as no
            // table and the copy holds the old text.
            const std::string now = ReadBytes(file_);
            if (GetParam() == Way::Replace && call == Call::Rename) {
                // Killed between naming the new file and renaming it: the one
                // moment that leaves it behind.
                for (const std::string& name : dir_.Entries()) {
                    if (name.rfind(".t.qmt.", 0) != 0) continue;
                    EXPECT_TRUE(ReadBytes(dir_.File(name)) == newBytes_);
                    std::filesystem::remove(dir_.File(name));
                }
            }
            const Texts copies = Copies();
            EXPECT_LE(copies.size(), 1u);
            for (const std::string& copy : copies) {
                EXPECT_TRUE(ReadBytes(copy) == oldBytes_);
                std::filesystem::remove(copy);
            }
            EXPECT_TRUE(now == oldBytes_ || now == newBytes_ ||
                        (copies.size() == 1 && now.substr(0, 1) == std::string(1, '\0')))
                << "a file of neither text that does not read as no table";
            EXPECT_EQ(dir_.Entries(), expected_);
        }
    }
}

std::string WayName(const testing::TestParamInfo<Way>& info) {
    static const char* const kNames[] = {"Replace", "ReplaceNamed", "InPlace", "InPlaceNamed",
                                         "InPlaceNoFolder"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveFaultsTest,
                         testing::Values(Way::Replace, Way::ReplaceNamed, Way::InPlace,
                                         Way::InPlaceNamed, Way::InPlaceNoFolder),
                         WayName);
INSTANTIATE_TEST_SUITE_P(Ways, SaveKilledTest,
                         testing::Values(Way::Replace, Way::InPlace, Way::InPlaceNoFolder),
                         WayName);

}  // namespace
