/*
 * Saves a table. The chosen name gets the table extension when it has none, and the table is
 * written while its controls are held still by a guard, which releases them before the table is
 * reopened.
 */
#include "editor/file_commands.h"

#include "platform/dataset/client_dataset.h"
#include "table_file/sy_db.h"

namespace {

// Keeps the controls from following a walk over every record.
class TControlsDisabled {
  public:
    explicit TControlsDisabled(TClientDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~TControlsDisabled() { ds_.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

  private:
    TClientDataSet& ds_;
};

}  // namespace

std::string WithTableExtension(const std::string& path) {
    const size_t nameStart = path.rfind('/') + 1;  // 0 without a folder
    // Only a dot after the last slash counts: "a.b/c" gives "a.b/c.qmt", while "c.txt" stays as it
    // is.
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + ".qmt";
}

bool WriteTableFile(const std::string& path, TClientDataSet& table) {
    bool saved;
    {
        TControlsDisabled quiet(table);
        saved = SaveTableFile(path, '"', table);
    }
    if (saved) table.Open();
    return saved;
}
