/*
 * The editor's main window: it builds the menus, tool buttons, hints, navigator and sort controls,
 * and routes every command through Guarded. The commands share ActiveTable (one of dm1's two
 * datasets), CurrentFileName, NoSortCaption and MainForm. A command that shows a new table follows
 * one order: GiveUpTable, make or read the table into cdsQMT1, BindGrid, enable the table
 * commands, RefillSortBox, KeysToGrid. Before a command writes, re-sorts or restructures the
 * table, TakeTypedText hands the grid's open cell to its field.
 */
#include "editor/Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>

#include "editor/data_module.h"
#include "editor/edit_table.h"
#include "editor/file_commands.h"
#include "editor/field_text.h"
#include "editor/info_dlg.h"
#include "editor/new_table.h"
#include "editor/sort_index.h"
#include "editor/table_structure.h"
#include "platform/core/exceptions.h"
#include "platform/core/show_message.h"
#include "platform/dataset/client_dataset.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/speed_button.h"
#include "table_file/sy_db.h"

TClientDataSet* ActiveTable = nullptr;
QString CurrentFileName;
QString NoSortCaption;
// Set by the constructor before FormCreate, which reaches the window through it; the destructor
// clears it only while it still points at that window.
TMainForm* MainForm = nullptr;

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function; the
// constructor calls it before any ":/glyphs/" picture is loaded.
static void InitEditorResources() {
    Q_INIT_RESOURCE(editor);
}

namespace {

// Both dialogs pass these in this order, so the table format filter is listed first and the
// catch-all second.
const char* const FileFilters[] = {"Quimbly Table Format (*.qmt)", "Alle Dateien (*)"};

// Shows the busy cursor while a long operation runs.
class TBusyCursor {
  public:
    // Restoring in the destructor also runs during stack unwinding, so a throwing load, save or
    // restructure never leaves the wait cursor set; copying is barred so each set is restored
    // exactly once.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// A glyph file holds the enabled picture and the disabled one side by side.
// Runs a file dialog that starts on fileName (when given) and takes the chosen name back.
bool RunFileDialog(QFileDialog& dialog, QString& fileName) {
    // On cancel or an empty selection fileName is left as it came in and the caller gets false.
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

std::string PathBytes(const QString& path) {
    // encodeName gives the bytes of the local file system encoding, so a path with umlauts reaches
    // LoadTableFile and WriteTableFile in the form the file system expects.
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    InitEditorResources();
    // Must come before FormCreate at the end of the constructor, which sets the caption through
    // MainForm.
    MainForm = this;
    setupUi(this);
    setWindowIcon(QIcon(":/glyphs/program_icon.png"));

    // The separators of the menus.
    for (QAction* separator : {N1, N2, N3, N4}) separator->setSeparator(true);

    // The status line shows one simple text across the whole bar.
    statusText_ = new QLabel(StatusLine);
    statusText_->setObjectName("StatusLineText");
    // Stretch 1 lets the one label fill the whole bar.
    StatusLine->addWidget(statusText_, 1);

    // Design hints.
    SetHint(sbNew, "Neu|");
    SetHint(sbOpen, "Öffnen|");
    SetHint(sbSave, "Speichern|");
    SetHint(sbSaveAs, "Speichern unter|");
    SetHint(sbEditTable, "Tabellenstruktur ändern|");
    SetHint(sbDirAsc, "aufsteigend");
    SetHint(sbDirDesc, "absteigend");
    const std::pair<QAction*, const char*> actionHints[] = {
        {FileNewItem, "Neue Datei erzeugen"},
        {FileOpenItem, "Existierende Datei öffnen"},
        {FileSaveItem, "Aktuelle Datei speichern"},
        {FileSaveAsItem, "Aktuelle Datei unter neuem Namen speichern"},
        {FilePrintItem, "Aktuelle Datei drucken"},
        {FilePrintSetupItem, "Druckereinrichtung ändern"},
        {FileExitItem, "Diese Anwendung beenden"},
        {EditUndoItem, "Die letzte Aktion rückgängig machen"},
        {EditCutItem, "Markiertes Element löschen"},
        {EditCopyItem, "Markiertes Element in Zwischenablage kopieren"},
        {EditPasteItem, "Inhalt der Zwischenablage einfügen"},
        {HelpContentsItem, "Inhaltsübersicht der Hilfe anzeigen"},
        {HelpSearchItem, "Hilfe zu einem Thema suchen"},
        {HelpHowToUseItem, "Hilfe zur Benutzung des Hilfesystems"},
        {HelpAboutItem, "Programminformationen anzeigen"},
    };
    // The hint literals contain umlauts and are read as UTF-8.
    for (const auto& [action, hint] : actionHints) SetActionHint(action, QString::fromUtf8(hint));
    RouteMenuHints(MainMenu);
    // The File menu carries the shortcut Ctrl+F; it runs no command.
    FileMenu->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    // Glyphs.
    sbNew->LoadGlyph(":/glyphs/sbNew.png");
    sbOpen->LoadGlyph(":/glyphs/sbOpen.png");
    sbSave->LoadGlyph(":/glyphs/sbSave.png");
    sbSaveAs->LoadGlyph(":/glyphs/sbSaveAs.png");
    sbEditTable->LoadGlyph(":/glyphs/sbEditTable.png");
    sbDirAsc->LoadGlyph(":/glyphs/sbDirAsc.png");
    sbDirDesc->LoadGlyph(":/glyphs/sbDirDesc.png");

    // The sort controls: the two direction buttons form one group.
    cbSort->SetStyle(csDropDown);
    sbDirAsc->SetGroupIndex(1);
    sbDirDesc->SetGroupIndex(1);
    // Ascending starts down, as cbSortChange leaves it after every new sort.
    sbDirAsc->SetDown(true);
    // The sort panel keeps to the right edge of its bar.
    Panel7->installEventFilter(this);

    // The navigator: the buttons and hints of the design.
    DBNTable->SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel});
    DBNTable->SetHints({"", "Vorheriger Datensatz", "Nächster Datensatz", "Letzter Datensatz",
                        "Datensatz einfügen", "Datensatz löschen", "Datensatz bearbeiten",
                        "Übernehmen", "Bearbeiten abbrechen", "Daten aktualisieren"});

    // Event bindings; every handler runs through the application's guard.
    auto click = [this](void (TMainForm::*handler)()) {
        // One wrapper for menu actions and tool buttons alike, so both paths run the same handler
        // inside Guarded.
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    auto bind = [this, &click](QAction* action, void (TMainForm::*handler)()) {
        // With this as the context object, Qt drops the connection when the window is destroyed.
        connect(action, &QAction::triggered, this, click(handler));
    };
    bind(FileNewItem, &TMainForm::FileNew);
    bind(FileOpenItem, &TMainForm::FileOpen);
    bind(FileSaveItem, &TMainForm::FileSave);
    bind(FileSaveAsItem, &TMainForm::FileSaveAs);
    bind(FilePrintItem, &TMainForm::FilePrint);
    bind(FilePrintSetupItem, &TMainForm::FilePrintSetup);
    bind(FileExitItem, &TMainForm::FileExit);
    bind(EditUndoItem, &TMainForm::EditUndo);
    bind(EditCutItem, &TMainForm::EditCut);
    bind(EditCopyItem, &TMainForm::EditCopy);
    bind(EditPasteItem, &TMainForm::EditPaste);
    // The menu item and the sbEditTable button run the same restructure handler.
    bind(TabStructureItem, &TMainForm::sbEditTableClick);
    bind(HelpContentsItem, &TMainForm::HelpContents);
    bind(HelpSearchItem, &TMainForm::HelpSearch);
    bind(HelpHowToUseItem, &TMainForm::HelpHowToUse);
    bind(HelpAboutItem, &TMainForm::HelpAbout);
    sbNew->OnClick = click(&TMainForm::FileNew);
    sbOpen->OnClick = click(&TMainForm::FileOpen);
    sbSave->OnClick = click(&TMainForm::FileSave);
    sbSaveAs->OnClick = click(&TMainForm::FileSaveAs);
    sbEditTable->OnClick = click(&TMainForm::sbEditTableClick);
    sbDirAsc->OnClick = click(&TMainForm::sbDirAscClick);
    sbDirDesc->OnClick = click(&TMainForm::sbDirDescClick);
    cbSort->OnChange = click(&TMainForm::cbSortChange);

    // The commands call only these members, so a replacement fully takes the dialogs' place.
    OpenDialogExecute = [this](QString& fileName) { return RunOpenDialog(fileName); };
    SaveDialogExecute = [this](QString& fileName) { return RunSaveDialog(fileName); };

    SetFormFont(this, "MS Sans Serif", 11);
    SetOuterSize(this, QSize(780, 580));
    // The window cannot get so narrow that the sort controls slide over the navigator.
    Panel7->setMinimumWidth(DBNTable->x() + DBNTable->width() + Panel3->width());
    MoveToDesignedPlace(this, QPoint(743, 273));
    // Runs last, after every control exists; it installs Application->OnHint, which captures this.
    FormCreate();
}

TMainForm::~TMainForm() {
    // OnHint captures this window, so it must not outlive it.
    if (Application) Application->OnHint = nullptr;
    // The grid and navigator stop reading dsQMT before the window's parts are torn down.
    dbgQMT->SetDataSource(nullptr);
    DBNTable->SetDataSource(nullptr);
    // The text hooks of the tables' fields call this window; the data module
    // may outlive it (when it is gone, so are its fields).
    if (dm1) {
        for (TClientDataSet* table : {dm1->cdsQMT1, dm1->cdsQMT2}) {
            TFields& fields = table->Fields();
            for (int i = 0; i < fields.Count(); ++i) {
                fields[i].OnGetText = nullptr;
                fields[i].OnSetText = nullptr;
            }
        }
    }
    // A later window that has taken MainForm keeps it.
    if (MainForm == this) MainForm = nullptr;
}

// ---------------------------------------------------------------- creation, hints

void TMainForm::FormCreate() {
    Application->OnHint = [this] { Guarded([this] { ShowHint(); }); };
    CurrentFileName.clear();
    // MainForm is this window here, set at the start of the constructor.
    MainForm->setWindowTitle(MainCaption);
    // Must be set before RefillSortBox, which puts it in as entry 0.
    NoSortCaption = "[Keine]";
}

void TMainForm::ShowHint() {
    SetStatusText(Application->Hint());
}

QString TMainForm::StatusText() const {
    return statusText_->text();
}

void TMainForm::SetStatusText(const QString& text) {
    statusText_->setText(text);
}

bool TMainForm::event(QEvent* e) {
    // The status line shows the application's hint only, not Qt's status tips.
    if (e->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(e);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    // Pins Panel3 to Panel7's right edge at full height: with Panel7 700 wide and Panel3 250,
    // Panel3 goes to x 450.
    if (watched == Panel7 && e->type() == QEvent::Resize)
        Panel3->setGeometry(Panel7->width() - Panel3->width(), 0, Panel3->width(),
                            Panel7->height());
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- shared steps

void TMainForm::SetTableCommandsEnabled(bool on) {
    // The explicit list type gives the mixed button and combo box pointers one common element
    // type.
    for (QWidget* w : std::initializer_list<QWidget*>{sbSave, sbSaveAs, sbEditTable, cbSort,
                                                      sbDirAsc, sbDirDesc})
        w->setEnabled(on);
    for (QAction* a : {FileSaveItem, FileSaveAsItem, TabStructureItem}) a->setEnabled(on);
}

void TMainForm::GiveUpTable() {
    dbgQMT->setVisible(false);
    DetachGrid();
    // Whichever dataset was shown, the next table is always built in cdsQMT1.
    ActiveTable = dm1->cdsQMT1;
    SetTableCommandsEnabled(false);
    setWindowTitle(MainCaption);
}

void TMainForm::KeysToGrid() {
    // The grid is hidden while no table is shown, and then the focus stays where it is.
    if (!dbgQMT->isHidden()) dbgQMT->setFocus(Qt::OtherFocusReason);
}

void TMainForm::BindGrid() {
    // dsQMT is pointed at the table first, so the grid and navigator attach to a source that
    // already feeds ActiveTable.
    dm1->dsQMT->SetDataSet(ActiveTable);
    dbgQMT->SetDataSource(dm1->dsQMT);
    DBNTable->SetDataSource(dm1->dsQMT);
}

void TMainForm::DetachGrid() {
    dbgQMT->SetDataSource(nullptr);
    // The navigator drives the table the grid shows, so it lets go as well.
    DBNTable->SetDataSource(nullptr);
}

void TMainForm::TakeTypedText() {
    // Acts only while the grid shows ActiveTable through dsQMT; after DetachGrid or before the
    // first table nothing is posted.
    if (dbgQMT->DataSource() == dm1->dsQMT && dm1->dsQMT->DataSet() == ActiveTable)
        dm1->dsQMT->UpdateRecord();
}

// Entry 0 is the no-sort entry and entry i+1 is field i; cbSortChange and SortDirection read index
// 0 or less as "no sort" and take the item text as the field name.
void TMainForm::RefillSortBox() {
    cbSort->ClearAll();
    cbSort->AddItem(NoSortCaption);
    TFields& fields = ActiveTable->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField& field = fields[i];
        cbSort->AddItem(AnsiToQString(field.FieldName()));
        // These lambdas capture this; the destructor removes them from both datasets' fields.
        field.OnGetText = [this](TField& sender, AnsiString& text, bool displayText) {
            FieldGetText(sender, text, displayText);
        };
        field.OnSetText = [this](TField& sender, const AnsiString& text) {
            FieldSetText(sender, text);
        };
    }
    cbSort->SetItemIndex(0);
}

// ---------------------------------------------------------------- file commands

bool TMainForm::RunOpenDialog(QString& fileName) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is returned too; reading it reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({FileFilters[0], FileFilters[1]});
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return RunFileDialog(dialog, fileName);
}

bool TMainForm::RunSaveDialog(QString& fileName) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({FileFilters[0], FileFilters[1]});
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // FileSaveAs still passes the result through WithTableExtension, which also covers a replaced
    // SaveDialogExecute.
    dialog.setDefaultSuffix("qmt");
    // FileSaveAs asks itself before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return RunFileDialog(dialog, fileName);
}

void TMainForm::FileNew() {
    // Only result 1 goes on; any other leaves the shown table untouched.
    if (fmNewTable->ShowModal() != 1) return;
    GiveUpTable();
    CreateTable(*ActiveTable, fmNewTable->sgFields->Grid());
    BindGrid();
    dbgQMT->setVisible(true);
    // A new table has no file yet: only "Save as" writes it.
    SetTableCommandsEnabled(true);
    // CurrentFileName is not cleared here, so Save as proposes the last file's path.
    sbSave->setEnabled(false);
    FileSaveItem->setEnabled(false);
    RefillSortBox();
    KeysToGrid();
}

void TMainForm::FileOpen() {
    QString path;
    if (!OpenDialogExecute(path)) return;
    // The navigator is hidden too, so no record command runs on the half-read table.
    DBNTable->setVisible(false);
    GiveUpTable();
    bool loaded;
    {
        TBusyCursor busy;
        loaded = LoadTableFile(PathBytes(path), *ActiveTable);
    }
    if (!loaded) {
        // The grid and navigator stay hidden and the table commands stay off after a failed load,
        // and CurrentFileName keeps its old value.
        ShowMessage(Msg::OpenFileError + path.toStdString());
        return;
    }
    ActiveTable->Open();
    BindGrid();
    dbgQMT->setVisible(true);
    DBNTable->setVisible(true);
    CurrentFileName = path;
    SetTableCommandsEnabled(true);
    setWindowTitle(CurrentFileName + " - " + MainCaption);
    RefillSortBox();
    KeysToGrid();
}

void TMainForm::FileSave() {
    if (CurrentFileName.isEmpty()) {
        FileSaveAs();
        return;
    }
    WriteActiveTable(CurrentFileName);
    KeysToGrid();
}

void TMainForm::FileSaveAs() {
    // Starting from the current path makes the dialog propose it.
    QString path = CurrentFileName;
    if (!SaveDialogExecute(path)) return;
    path = QString::fromStdString(WithTableExtension(path.toStdString()));
    // Replacing an existing file needs the user's word.
    if (QFileInfo::exists(path) &&
        !Application->Confirm(
            QString::fromUtf8(Msg::ConfirmCaption),
            QString::fromStdString(FormatMessage(Msg::ReplaceFileQuestion, {path.toStdString()})),
            this))
        return;
    // On a failed write the file name, the caption and the Save state stay as they were.
    if (WriteActiveTable(path)) {
        CurrentFileName = path;
        sbSave->setEnabled(true);
        FileSaveItem->setEnabled(true);
        setWindowTitle(CurrentFileName + " - " + MainCaption);
    }
    KeysToGrid();
}

bool TMainForm::WriteActiveTable(const QString& path) {
    // Typed text is taken first, so the file holds the cell still open in the grid.
    TakeTypedText();
    dbgQMT->setVisible(false);
    bool saved;
    {
        TBusyCursor busy;
        saved = WriteTableFile(PathBytes(path), *ActiveTable);
    }
    if (!saved) ShowMessage(Msg::SaveFileError + path.toStdString());
    // The grid comes back whether or not the write succeeded.
    dbgQMT->setVisible(true);
    return saved;
}

void TMainForm::FilePrint() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.exec();
}

void TMainForm::FilePrintSetup() {
    QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

void TMainForm::FileExit() {
    close();
}

void TMainForm::EditUndo() {}
void TMainForm::EditCut() {}
void TMainForm::EditCopy() {}
void TMainForm::EditPaste() {}

// No help file exists; the help items are hidden and their commands do nothing.
void TMainForm::HelpContents() {}
void TMainForm::HelpSearch() {}
void TMainForm::HelpHowToUse() {}

void TMainForm::HelpAbout() {
    AboutBox->exec();
}

// ---------------------------------------------------------------- restructure

void TMainForm::sbEditTableClick() {
    if (fmEditTable->ShowModal() != 1) return;
    // The open cell is posted while the grid still shows the old table, before the restructure
    // copies it.
    TakeTypedText();
    DetachGrid();
    try {
        // Declared inside the try, the cursor is restored before the catch runs and before the
        // rethrow reaches Guarded.
        TBusyCursor busy;
        // RestructureShown returns the dataset now shown, one of cdsQMT1 and cdsQMT2.
        ActiveTable = &RestructureShown(ActiveTable, *dm1->cdsQMT1, *dm1->cdsQMT2,
                                        fmEditTable->sgFields->Grid());
    } catch (...) {
        // The old table stays the shown one: the grid shows it again.
        BindGrid();
        // Rethrown so that Guarded reports the error.
        throw;
    }
    BindGrid();
    // The fields may have changed, so the sort box is rebuilt and set back to no sort.
    RefillSortBox();
    KeysToGrid();
}

// ---------------------------------------------------------------- sorting

void TMainForm::cbSortChange() {
    TakeTypedText();
    const int index = cbSort->ItemIndex();
    // Covers the no-sort entry (0) and no selection (-1).
    if (index <= 0) {
        DropSortIndex(*ActiveTable);
        return;
    }
    {
        TBusyCursor busy;
        SortByColumn(*ActiveTable, QStringToAnsi(cbSort->Item(index)));
    }
    // A new sort starts ascending, so the direction buttons show that.
    sbDirAsc->SetDown(true);
}

void TMainForm::SortDirection(bool descending) {
    const int index = cbSort->ItemIndex();
    // Returns before TakeTypedText, so a direction click with no sort column does nothing to the
    // table.
    if (index <= 0) return;
    TakeTypedText();
    TBusyCursor busy;
    RebuildSortIndex(*ActiveTable, QStringToAnsi(cbSort->Item(index)), descending);
}

void TMainForm::sbDirAscClick() {
    SortDirection(false);
}

void TMainForm::sbDirDescClick() {
    SortDirection(true);
}

// ---------------------------------------------------------------- field value text

void TMainForm::FieldGetText(TField& sender, AnsiString& text, bool /*displayText*/) {
    // displayText is ignored: the grid shows and edits the same text.
    text = FieldValueText(sender);
}

void TMainForm::FieldSetText(TField& sender, const AnsiString& text) {
    // The reverse of FieldGetText: the typed text goes through SetFieldValueFromText into the
    // field.
    SetFieldValueFromText(sender, text);
}
