// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutDialog.h"

#include "base/Licence.h"
#include "ui/Icons.h"
#include "ui/LicenceText.h"
#include "ui/ProgramSettings.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora::ui {

QString AboutDialog::text() {
    // kCopyright is a string_view, which need not end in a NUL, so its data and explicit size are
    // passed to QString::fromUtf8; the cast turns std::size_t into Qt's signed qsizetype.
    return QStringLiteral(
               "Total Annihilation Velmora 2.0\n"
               "Shapes what the computer player builds: which units it may build, how much it wants "
               "each of them and how many it may have.\n"
               "\n") +
           QString::fromUtf8(kCopyright.data(), static_cast<qsizetype>(kCopyright.size())) +
           QStringLiteral(
               "\n"
               "Velmora is free software: you can redistribute it and/or modify it under the terms of "
               "the GNU General Public License as published by the Free Software Foundation, either "
               "version 3 of the License, or (at your option) any later version.\n"
               "Velmora is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
               "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR "
               "PURPOSE. See the GNU General Public License for more details.\n"
               "\"License\" below shows the licence's whole text; it is also at "
               "https://www.gnu.org/licenses/gpl-3.0.html.\n"
               "\n"
               "Thanks to the Total Annihilation community, whose unit makers keep the game alive.\n"
               "Support: open an issue where you found Velmora.");
}

// The licence text shown by showLicence comes from kLicenceText, decoded as UTF-8 on every call;
// nothing caches it.
QString AboutDialog::licenceText() { return QString::fromUtf8(kLicenceText); }

// Opens the licence in a separate modal window that the About dialog's License button starts; it
// returns only once that window is closed.
void AboutDialog::showLicence() {
    // The window lives on the stack with this dialog as its parent, so it stays above the About
    // dialog. The layout, text box and button are created as its children and are deleted with it
    // when the method returns.
    QDialog window(this);
    window.setWindowTitle(QStringLiteral("GNU General Public License, version 3"));
    window.resize(640, 560);
    auto* layout = new QVBoxLayout(&window);
    // The object name lets the licence box be found by name, for example with findChild.
    auto* licence = new QPlainTextEdit(&window);
    licence->setObjectName(QStringLiteral("licence"));
    licence->setReadOnly(true);
    // The licence is shown in the system's fixed-pitch font, not the dialog's font, so its
    // plain-text lines keep their alignment.
    licence->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    licence->setPlainText(licenceText());
    layout->addWidget(licence);
    auto* close = new QPushButton(QStringLiteral("Close"), &window);
    // As the default button, Close is the one that Enter presses while the licence window has
    // focus.
    close->setDefault(true);
    // accept ends exec() below. Escape rejects the window instead, which closes it the same way,
    // since the result is never read.
    connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    window.exec();
}

// The About dialog places every child at a fixed geometry, with no layout. dialogPixels and
// dialogRect convert the same dialog units here and in paintEvent, so the positions below can be
// compared with each other and with the etched rule.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Velmora 2.0"));
    // CustomizeWindowHint drops Qt's default title-bar hints and WindowTitleHint alone adds the
    // title back. The dialog is then left through OK, Enter or Escape rather than through
    // title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is fixed because the children sit at absolute positions; a resized dialog would not
    // move them.
    setFixedSize(dialogPixels(5730), dialogPixels(3075));

    auto* icon = new QLabel(this);
    // In dialog units the icon covers 240 to 720 on both axes, so the labels that start at x 1020
    // sit to its right.
    icon->setGeometry(dialogRect(240, 240, 480, 480));
    // The pixmap is taken at the label's size only after setGeometry has set that size; read
    // before it, the label's size would not yet match its box.
    icon->setPixmap(programIcon().pixmap(icon->size()));

    // Both the title and the version labels use this bold font; QLabel copies the font, so one
    // QFont object can serve both.
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    auto* title = new QLabel(QStringLiteral("Total Annihilation Velmora"), this);
    title->setGeometry(dialogRect(1020, 240, 2445, 240));
    title->setFont(bold);
    auto* version = new QLabel(QStringLiteral("Version 2.0"), this);
    // The version label sits at y 480, one label height (240) below the title at y 240, with the
    // same x and width.
    version->setGeometry(dialogRect(1020, 480, 2445, 240));
    version->setFont(bold);

    auto* text = new QTextEdit(this);
    // The text box runs from y 900 to 2355 (900 + 1455). That leaves room above the etched rule at
    // 2445 and the buttons at 2625.
    text->setGeometry(dialogRect(240, 900, 5235, 1455));
    text->setReadOnly(true);
    // The scroll bar is always shown because the About text is longer than the box, so the user
    // can see at once that it scrolls.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(AboutDialog::text());
    // The Base role is given the Button colour, so the read-only box is drawn in the dialog's face
    // colour and does not look like an edit field.
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    text->setPalette(palette);

    licenceButton = new QPushButton(QStringLiteral("License"), this);
    // The License button and OK share one row, from y 2625 to 2970 (2625 + 345), inside the fixed
    // height of 3075. License sits at the left and OK at the right (4245 to 5505).
    licenceButton->setGeometry(dialogRect(240, 2625, 1260, 345));
    // With autoDefault off, License does not become the default button when it gets focus, so
    // Enter keeps pressing OK.
    licenceButton->setAutoDefault(false);
    connect(licenceButton, &QPushButton::clicked, this, &AboutDialog::showLicence);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(dialogRect(4245, 2625, 1260, 345));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);  // Escape rejects: same end
}

// The base class paints first, so the two lines are drawn over the dialog's background rather than
// under it.
void AboutDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The etched rule above the button: a grey line with a white one just below.
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    // The grey line runs at y 2445, between the text box's bottom edge at 2355 and the button row
    // at 2625, across nearly the full width of 5730.
    painter.drawLine(dialogPixels(90), dialogPixels(2445), dialogPixels(5654), dialogPixels(2445));
    painter.setPen(QPen(Qt::white, 2));
    // The white line lies 15 units lower (2460), starts 15 units further right (105) and is two
    // pixels wide, so it shows just beneath the grey one and gives the etched look.
    painter.drawLine(dialogPixels(105), dialogPixels(2460), dialogPixels(5654), dialogPixels(2460));
}

// Unlike the About dialog, the help window uses a layout and an initial size, so the user may
// resize it and the browser grows with it.
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Velmora Help"));
    resize(560, 520);
    auto* layout = new QVBoxLayout(this);
    auto* browser = new QTextBrowser(this);
    // HelpWindow::text() returns HTML, so setHtml renders its headings, bold words and code spans.
    // QTextBrowser is read-only, which keeps the help from being edited.
    browser->setHtml(text());
    layout->addWidget(browser);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // accept closes the window. Whether it is shown modally or modeless is decided by its caller,
    // not here.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// The help is one raw string literal of HTML, written to match the menus, dialogs and keys named
// in it. Its only dynamic part is the @SETTINGS@ placeholder, which is replaced below with the
// settings file's path.
QString HelpWindow::text() {
    QString help = QStringLiteral(R"(
<h2>Total Annihilation Velmora 2.0</h2>
<p>Velmora decides what Total Annihilation's computer player builds. For every unit you choose
whether the AI may build it (<b>Include This Unit</b>), how much it wants it (the <b>weight</b>,
left slider) and how many it may have (the <b>limit</b>, right slider). Velmora writes the
result as an AI text of <code>Weight</code> and <code>Limit</code> lines.</p>

<h3>1. Load the units</h3>
<p>Press <b>Load Units</b> (Ctrl+L). The dialog opens on your game folder: the folder Velmora
was started in when that is one, else the folder you extracted from last, else the first game it
finds where Total Annihilation is usually installed (Steam, GOG and the registry on Windows;
Steam, Proton, Wine, Lutris and Bottles on Linux). <b>Games found</b>, at the bottom, lists every
game it found and where: one click opens it. Any other folder holding <code>totala.exe</code>
can be picked in the folder list. Then tick what to read: <b>Original Units</b> (totala1.hpi),
<b>Core Contingency Units</b> (ccdata.ccx), <b>Look for other units</b> (every other .hpi, .ufo,
.ccx and .gp3 archive: third-party units) and <b>I have the 3.1 patch installed</b> (rev31.gp3,
read last so its categories win). <b>Advanced</b> lets you tick single archives instead.
<b>Delete old unit data</b> first empties the unit cache and your unit profiles; Velmora asks
before: <b>Yes</b> deletes, <b>No</b> keeps them and extracts all the same, <b>Cancel</b> stops
before anything happens. Press <b>Extract</b>. When it is done Velmora says it must be restarted;
when you close the message it starts again by itself with the new units, on the side and
category you had chosen. The status bar then says how many unit files and pictures the last
extraction took from how many archives, and how many of them a later archive replaced; a unit's
tool tip names the archive its unit file came from. <b>Close</b> or Escape closes the dialog.</p>

<h3>2. Browse</h3>
<p>Pick a side under <b>Select Side</b>, then a category under <b>Unit Categories</b>. Each unit
appears as a cell with its picture. A cell without a picture is greyed and cannot be changed by
itself; it says which picture is missing. To include such a unit all the same, use <b>All
Units</b> under <b>Include</b>, or mark its cell together with one that has a picture and set
that one (below). The status bar shows the description of the unit under the pointer and the
number of units shown. <b>Refresh</b> (F5) reads every unit file again (to see changes made by
hand, or by another program) and lists the side's categories again. Velmora remembers the
window's place and size, the difficulty, the side and the category, and comes back to them at the
next start.</p>

<h3>3. Set weights, limits and what to build</h3>
<p>Move a cell's left slider for its weight (shown in tenths: 25 is 2.5) and its right slider
for its limit; press <b>Include This Unit</b> to let the AI build it. Every change is stored at
once in <code>UnitInfo.dat</code>: there is nothing to save. <b>Include</b> and <b>Exclude</b>
change every cell shown; their arrows offer <b>All Units</b> (every unit of every side, weight
and limit back to 0, after a question that says how many units) and <b>Currently
Displayed</b>.</p>
<p>To give many units the same value, mark their cells: Ctrl-click marks or unmarks a cell,
Shift-click marks every cell from the one clicked last; marked cells are tinted blue. Moving a
slider or pressing the box of a marked cell does the same on every marked cell, those without a
picture too. A plain click on a cell takes the marks away.</p>
<p>To find a unit, type part of its name, unit key or description into the field above the
cells (Ctrl+F): the cells show the matching units of the side from every category, and
<b>Currently Displayed</b> acts on them. Escape or clearing the field goes back to the
category; a click on a category does too.</p>
<p><b>Difficulty</b>, beside that field, picks what the sliders show and set: <b>All</b> is each
unit's own weight and limit, which every difficulty takes (a change there sets every difficulty);
<b>Easy</b>, <b>Medium</b> and <b>Hard</b> show and set that difficulty's value alone (the note
beside the switch says so). Under <b>All</b>, moving a slider of a unit whose value differs by
difficulty first asks whether every difficulty takes the new one. A cell
outlined in orange has values that differ by difficulty; the tool tip of its info text lists
them. The AI text gives such values in <code>plan easy</code>, <code>plan medium</code> and
<code>plan hard</code> sections after the rest.</p>
<p>A cell's text says what the game will take from the AI text <b>Save AI</b> writes, in the
difficulty shown: the value of the unit's own line; <b>default</b> where no line names the unit
(it is not included, or has no value of its own), so the game uses its own default; or the value
of a line for a whole category (<code>Weight ENERGY 0.25</code>, a side, <code>ALL</code>), marked
<b>*</b>, with the category named on the cell's first line. <b>!</b> marks a category line that
comes before the unit's own line, so that the game never reads the unit's own. Under <b>All</b>,
values that differ by difficulty show side by side (<b>-</b> for the default). The tool tip of the
text gives the line that decides each value. A weight an AI text gave with more digits (0.25,
0.045) is kept exactly; the slider shows the nearest tenth and changes the value only when you
move it.</p>
<p><b>Undo</b> (Ctrl+Z) takes back the last change you stored, whatever it was: a slider, a box,
Include or Exclude, a new category, an import or an opened AI text; <b>Redo</b> (Ctrl+Shift+Z or
Ctrl+Y) makes it again. Both work wherever you are, in the search field too. The history lasts as
long as the window is open.</p>

<p><b>Lines for whole categories.</b> An AI text can give a weight or limit to every unit of a
category at once (<code>Weight ENERGY 0.25</code>). The words it names are listed under <b>AI Text
Category Words</b>: the units' Category words (not the unit categories above), the sides and ALL.
Choose a word to see the side's units its lines reach; type a <b>Weight</b> (as the text writes it,
0.25) or a <b>Limit</b> and press <b>Set Lines</b> to set them for the difficulty shown (an empty field:
no line, the game's default). A unit's own line keeps its value: Velmora writes these lines after
the units' own. Undo takes a change back; Open AI Text takes a text's lines in.</p>

<h3>4. Give a unit another category</h3>
<p>Right-click a unit's cell (its frame or picture) and type the new category. The change is
kept in <code>fubar.dat</code> and applied again after every extraction.</p>

<h3>5. Save the AI</h3>
<p>The AI text you last opened, saved or saved into is your <b>working text</b>: the title names
it, and <b>Save AI</b> (Ctrl+S) saves your values into it, keeping every line Velmora does not
own (see <b>Save Into AI Text...</b> below). Without one, and with <b>Save AI As...</b>
(Ctrl+Shift+S, or <b>Preview AI</b>, under its arrow), Velmora builds a new AI text of every
included unit and shows it; you may edit it, then <b>Save</b> writes it as a text file for the
game. When the file you save it as holds lines Velmora does not write (lines for whole
categories, comments, lines of units you have no unit file for, plan sections), Velmora says how
many of each it would drop and offers to save into the file instead; a file replaced is kept
beside it as <code>FILE.bak</code> the first time. The file dialog opens in the game's <code>ai</code> folder, where the game looks for AI
texts (Velmora offers to make it when the game has none), and offers the name of the AI text you
saved or opened last. Beside the text Velmora lists what is worth a look: unit keys that more
than one unit file carries (each file gives its own lines) and included units without a picture.
The list is never part of the saved text.</p>

<h3>6. Profiles</h3>
<p><b>Export AI Profile</b> saves all your choices as a <code>.vel</code> file (the status bar
says where); <b>Import AI Profile</b> replaces them with a saved profile (after a question, and
only when the profile is one of this version).</p>
<p><b>Open AI Text...</b> starts from an AI text you already have, the game's own or a community
one (its file dialog opens in the game's <code>ai</code> folder): its <code>Weight</code> and
<code>Limit</code> lines set the units they name (each one included), as the game reads them: in
each difficulty the first line naming a unit counts, and <code>plan</code> sections give values
per difficulty. Velmora shows every change, with the values as the text writes them, and apart
apart the lines for whole categories (<code>Weight ENERGY 0.25</code>, kept in the file; the cells
show what they give), names with no unit file in the cache (the game uses such a line when it has
that unit), units whose category line comes first, lines an earlier one overrules, and damaged
lines. Nothing is stored before you press <b>Apply</b>. While you work on a text, opening another
one asks whether to start from it (the units it does not name go back to not included, weight
and limit 0) or to merge it into your choices.</p>
<p><b>Compare With AI Text...</b> lists, per unit and difficulty, where another AI text gives the
game another weight or limit than the one <b>Save AI</b> writes, with the line that decides
each.</p>
<p><b>Save Into AI Text...</b> writes your values into an AI text you already have, instead of a
new one: every line Velmora does not own stays as it is (comments, plan lines, lines for whole
categories, units you have not included), the lines of included units get your values where
they stand, and units the file does not name get lines of their own. The preview marks every
line that is new or changed; <b>Save</b> replaces the file, keeping the old one beside it as
<code>FILE.bak</code> the first time.</p>
<p>Both saves write over a file the way a careful editor does. A link is followed: the file it
names gets your values and the link stays. The file keeps its permissions (and its owner where
Velmora may set it). A read-only file is written only when you answer <b>Yes</b> to the question
about it. The new file replaces the old one whole, so a file with other hard links is parted from
them: the other names keep the old text.</p>
<p>When the game or an editor holds the AI text: reading it is harmless, and the game reads its AI
texts when a game starts, so save before you start one. If another program changes the file
after Velmora read it, <b>Save</b> leaves the file as it is and says so; open it again and save
into it again. If another program writes to the file in the very moment Velmora replaces it,
your values are saved, the file as that program left it is kept beside it as
<code>FILE.other</code>, and a message says so, so that nothing either program wrote is lost
without a word. An editor that still shows the old text will write it back when you save there:
close the file in the editor, or open it again, before you save into it.</p>

<h3>7. Options</h3>
<p><b>Options</b>, under the arrow of <b>Load Units</b> (Ctrl+,): the highlight colours of cells
with and without a picture (click a swatch), and the maxima of the sliders (<b>Unit Limit
Max</b>, and <b>Unit Weight Limit</b>, in whole weight units): type a number from 0 to 100 or
use the arrows. Changing a maximum empties the grid; the next category you pick uses the new
ranges. <b>Close</b> or Escape closes Options, as it does <b>Preview AI</b>.</p>

<h3>Where Velmora keeps its files</h3>
<p>In its application folder: the unit cache (<code>units</code>, <code>unitpics</code>), your
unit profiles (<code>UnitInfo.dat</code>), the category changes (<code>fubar.dat</code>), the
game palette (<code>palette.dat</code>) and the record of where each cached file came from
(<code>UnitSources.txt</code>). The four options, the window's place and size, the side and
category shown, the game folder you extracted from and the AI text you saved or opened last are
kept in your user settings, the file <code>@SETTINGS@</code>. Finding the game only reads: Velmora writes
nothing outside this folder but the files you choose (and the game's <code>ai</code> folder when
you ask it to make one).</p>
<p>The application folder is the program's own folder when Velmora may write there. An
installed Velmora (in <code>/usr/bin</code>, say) may not, so it keeps these files in your data
folder instead, <code>~/.local/share/TA Velmora 2.0</code> (below <code>$XDG_DATA_HOME</code>
when that is set), and copies a <code>palette.dat</code> that lies beside the program into it
the first time. A file named <code>portable</code> beside the program keeps everything in the
program's folder. <code>velmora-cli</code> uses the same folder.</p>
)");
    // The settings path gets the platform's separators, for example backslashes on Windows, and is
    // HTML-escaped before insertion. A path holding &, < or > would otherwise be read as markup by
    // setHtml. replace changes the local copy in place and returns it.
    return help.replace(QStringLiteral("@SETTINGS@"), QDir::toNativeSeparators(ProgramSettings::fileName()).toHtmlEscaped());
}

}  // namespace velmora::ui
