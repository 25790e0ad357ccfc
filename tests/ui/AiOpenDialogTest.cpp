// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/AiTextReading.h"
#include "ui/AiOpenDialog.h"
#include "ui/ProgramSettings.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace velmora::test {
namespace {
namespace fs = std::filesystem;

// ARMCOM with a stored profile, CORAK without; the text also names a category, an unknown
// name, a damaged line and a plan section.
class AiOpen : public WindowTest {
protected:
    AiOpen() {
        folder.addUnit("ARMCOM", "ARM", "COMMANDER");
        folder.addUnit("CORAK", "CORE", "KBOT");
        folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[ARMCOM;]\r\nWeight=10\r\nLimit=7\r\nBuildMe=0\r\n");
        text = folder.write("ai.txt",
                            "Weight ARMCOM 2.5\r\nLimit CORAK 3\r\nWeight KBOT 0.2\r\nWeight NOBODY 1\r\n"
                            "Limit CORAK x\r\nplan easy\r\n");
    }

    std::string values(std::string_view unitKey) const {
        const core::ProfileFile store(folder.app().path(core::kProfileStore));
        return store.value(unitKey, "Weight") + ' ' + store.value(unitKey, "Limit") + ' ' +
               store.value(unitKey, "BuildMe");
    }

    // Presses `button` of the dialog once it shows.
    static void press(QPushButton* ui::AiOpenDialog::*button) {
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<ui::AiOpenDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->*button, Qt::LeftButton);
        });
    }

    fs::path text;
};

TEST_F(AiOpen, TheDialogShowsEachChangeAndWhatIsLeftOut) {
    const auto plan = profile::planAiTextFile(folder.app(), text);
    ASSERT_TRUE(plan);
    ui::AiOpenDialog dialog(*plan, QString::fromStdString(text.string()));
    EXPECT_EQ(dialog.windowTitle(), "Open AI Text - ai.txt");
    ASSERT_EQ(dialog.changesTable->rowCount(), 2);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < dialog.changesTable->columnCount(); ++c) cells << dialog.changesTable->item(r, c)->text();
        return cells.join('|');
    };
    EXPECT_EQ(row(0), QString::fromUtf8("ARMCOM|1 \u2192 2.5|7 \u2192 7|No \u2192 Yes"));
    EXPECT_EQ(row(1), QString::fromUtf8("CORAK|none \u2192 0|none \u2192 3|none \u2192 Yes"));
    EXPECT_TRUE(dialog.summaryLabel->text().startsWith("2 of the 2 cached units named change"));
    EXPECT_EQ(dialog.notesText->toPlainText(),
              "Names that are no cached unit (left out):\n  line 4: NOBODY\n\n"
              "Names of sides and categories (blanket weights, left out):\n  line 3: KBOT\n\n"
              "Lines that could not be read (left out):\n  line 5: the value is not a whole number: Limit CORAK x\n\n"
              "Plan sections (left out; only the lines before the first plan are taken):\n  line 6: easy\n");
    EXPECT_TRUE(dialog.applyButton->isEnabled());

    ASSERT_TRUE(profile::applyAiTextPlan(folder.app(), *plan));
    ui::AiOpenDialog again(*profile::planAiTextFile(folder.app(), text), "ai.txt");
    EXPECT_EQ(again.changesTable->rowCount(), 0);
    EXPECT_FALSE(again.applyButton->isEnabled());
}

TEST_F(AiOpen, ApplyStoresTheChangesAndCancelWritesNothing) {
    const TempFolder gameRoot;
    const fs::path game = gameRoot.path() / "TA";
    fs::create_directories(game / "AI");
    ui::ProgramSettings::save(ui::ProgramSettings::kPathsSection, ui::ProgramSettings::kGameFolderKey,
                              QString::fromStdString(game.string()));
    const std::string before = folder.store();
    prompts.fileNames = {QString::fromStdString(text.string())};
    press(&ui::AiOpenDialog::cancelButton);
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    EXPECT_EQ(folder.store(), before);
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].initialFolder.toStdString(), (game / "AI").string());  // the game's ai folder

    prompts.fileNames = {QString::fromStdString(text.string())};
    press(&ui::AiOpenDialog::applyButton);
    EXPECT_TRUE(ui::openAiText(nullptr, folder.app(), prompts));
    EXPECT_EQ(values("ARMCOM;"), "25 7 1");
    EXPECT_EQ(values("CORAK;"), "0 3 1");
    EXPECT_TRUE(prompts.messages.empty());

    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));  // the file choice cancelled
}

TEST_F(AiOpen, AFileThatIsNoTextIsOneMessageAndNoDialog) {
    const std::string before = folder.store();
    for (const fs::path& file : {folder.write("bin.txt", std::string("Weight\0", 7)), folder.root() / "units"}) {
        prompts.messages.clear();
        prompts.fileNames = {QString::fromStdString(file.string())};
        EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.starts_with("The AI text could not be opened.\r\n")) << prompts.messages[0].text;
        EXPECT_EQ(prompts.messages[0].title, "Open AI Text");
    }
    EXPECT_EQ(folder.store(), before);
}

}  // namespace
}  // namespace velmora::test
