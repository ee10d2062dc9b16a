// New table, values typed into the grid, saved under a new name; where the
// keys go after each command.
#include "test_main_support.h"

TEST_F(RoadTest, NewTypedValuesSavedAsFileBytes) {
    struct Case {
        char mark;
        QString amount1, amount2, wrongMark;  // typed with the mark, and with the other one
        bool viaSave;  // Save without a file name asks for one as Save As does
        QString proposed;
    } cases[] = {{',', "2,5", "-1,25e2", "3.5", true, ""},
                 {'.', "2.5", "-1.25E2", "3,5", false, "typedcomma.qmt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        FormatSettings.DecimalSeparator = c.mark;
        NewTable({{"Name", "String", "5"},
                  {"Paid", "Boolean", "-----"},
                  {"Amount", "Number", "-----"},
                  {"Count", "Integer", "-----"}});
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(View(), "001111111 grid shown fed, navigator shown, cdsQMT1 open");
        EXPECT_EQ(SortItems(), QStringList({"[None]", "Name", "Paid", "Amount", "Count"}));

        FocusGrid();
        TypeRecord({"alphabet", "true", c.amount1, "7"});
        Key(Qt::Key_Tab);  // from the last column on to a new record
        TypeRecord({"b\"\\", "FALSE", c.amount2, "-3"});
        Key(Qt::Key_Down);  // a new record, in the same column
        Key(Qt::Key_Home);
        TypeRecord({"", "yes", c.wrongMark, ""});
        Key(Qt::Key_Tab);
        TypeRecord({"x", "abc", "4"});
        // The last record is still being edited when the file is saved.
        EXPECT_EQ(ActiveTable->RecordCount(), 3);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

        const QString name = c.mark == ',' ? "typedcomma" : "typedpoint";
        saveAnswers = {PathOf(name)};
        proposed.clear();
        if (c.viaSave)
            MainForm->FileSave();
        else
            MainForm->sbSaveAs->Click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(proposed, QStringList({c.proposed.isEmpty() ? "" : PathOf(c.proposed)}));
        EXPECT_EQ(ReadFile(PathOf(name + ".qmt")),
                  TableFile({R"("Name","Paid","Amount","Count",)", R"("alpha",true,2.5,7,)",
                             R"("b\"\\",false,-125,-3,)", R"(null,null,null,null,)",
                             R"("x",null,4,null,)", "4);"}));
        EXPECT_EQ(TitleAndFile(), OpenedAs(name + ".qmt"));
        EXPECT_EQ(TableCommands(), "111111111");
        // What the grid shows, through the text hooks.
        EXPECT_EQ(Column("Paid"), QStringList({"true", "false", "", ""}));
        EXPECT_EQ(Column("Amount"), QStringList({c.amount1, "-125", "", "4"}));
    }
}

// After each command that leaves a table in the grid, the keys typed once the
// window manager has given the main window back go into the table, wherever
// the focus was before: in a cell being typed into, which New and Save hide
// with the grid, or in the sort box.
TEST_F(RoadTest, AfterEachCommandTheKeysGoIntoTheTable) {
    OpenFile("shop.qmt", TableFile({R"("Item",)", R"("tea",)", "1);"}));
    const auto newTable = [this] { NewTable({{"Name", "String", "8"}}); };
    const auto open = [this] { OpenFile("shop.qmt", TableFile({R"("Item",)", "0);"})); };
    const auto restructure = [this] { Restructure([] {}); };
    const auto save = [] { MainForm->sbSave->Click(); };
    const auto saveAs = [this] {
        saveAnswers = {PathOf("copy.qmt")};
        MainForm->sbSaveAs->Click();
    };
    const struct {
        const char* command;
        bool fromCell;  // else from the sort box
        std::function<void()> run;
    } cases[] = {
        {"New", true, newTable},
        {"Open", false, open},
        {"Table Configuration", true, restructure},
        {"Save", true, save},
        {"Save As", false, saveAs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.fromCell) {
            FocusGrid();
            Type("kiwi");
        } else {
            MainForm->cbSort->setFocus(Qt::MouseFocusReason);
        }
        c.run();
        MainForm->activateWindow();
        ASSERT_TRUE(WaitForFocus(MainForm));
        Type("apple");
        EXPECT_EQ(MainForm->cbSort->currentText().toStdString(), "[None]");
        EXPECT_EQ(QApplication::focusWidget(), MainForm->dbgQMT->InplaceEditor());
        EXPECT_EQ(MainForm->dbgQMT->InplaceEditor()->text().toStdString(), "apple");
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
    }
    EXPECT_TRUE(messages.isEmpty() && errors.isEmpty());
}
