// SPDX-License-Identifier: GPL-3.0-or-later
// Random user sessions on the window, each step checked against a model of what the window must
// show.
//
// A session writes four adversarial word lists into a fresh working folder, creates the window
// and lets a seeded random user loose on it: picks by mouse, by keyboard and in the opened list,
// typing (prefixes of entries in mixed case, digits, separators, exponents, spaces, æøå, as keys
// and as input-method commits), Backspace, Delete, select-all, paste, cut, undo, Tab and
// Shift+Tab, Escape, and the "Om" box. After every step the model says what each box shows and
// which entry it has selected, what Edit1, Edit3, Edit2 and Memo1 show, and which error boxes
// the report has shown, and the window must agree exactly.
//
// The model of selection, which is how every one of the six boxes behaves:
// - a pick (mouse, Up/Down on the closed list, the opened list) shows the entry, selects it and
//   fires OnChange, also for the entry already selected;
// - a typed character: the candidate is the text with the character in place of the highlighted
//   part, or at the caret. The first entry that begins with the candidate, letter case aside,
//   is selected and the text becomes the candidate followed by the rest of the entry, the rest
//   highlighted; OnChange fires when the entry or the text shown changed. When no entry begins
//   with it, the character goes into the text, which fires OnChange;
// - Backspace deletes the highlighted part or the character before the caret, leaves no entry
//   selected unless the text was already empty, and always fires OnChange;
// - any other edit (a character that begins no entry, Delete, paste, cut, undo) that changes the
//   text fires OnChange and leaves no entry selected, and so does a paste that inserts or
//   replaces anything, even when the text comes out the same. The old selection goes even
//   when the edited text begins no entry at all: the combo box never leaves an entry selected
//   that it no longer shows, so the recalculation never works with a text the user cannot see.
// Where the caret is and what is highlighted before a step is the text field's own matter; the
// model reads it before each step and predicts from there.
//
// OnChange of a box runs its handler: ComboBox1, 2 and 6 set Edit1, ComboBox4 sets Edit3, then
// the recalculation, whose expected outcome comes from the core (SolveProportion) applied to
// the texts the boxes show and their selection. A failing recalculation must reach the report,
// which shows the failure's message, with a full stop added when its last character comes after
// "." in UTF-16 order, in a box captioned with the program's title.
//
// A fresh seed each run, printed at the start. KVOTARIUM_MONKEY_SEED replays a seed exactly;
// KVOTARIUM_MONKEY_ACTIONS sets the number of steps (default 20000), KVOTARIUM_MONKEY_SESSION_STEPS
// the length of every session (default random). KVOTARIUM_MONKEY_REPORT=1 prints resident memory
// for the soak (scripts/soak.sh). KVOTARIUM_MONKEY_SOLVABLE=1 gives every session lists that allow
// worked solutions: no list is empty, and six in seven quantities are sure numbers (whole, not
// zero, read alike under either separator), the seventh one that fails. The soak sets it, because a
// session whose lists allow no solution never writes the answer or the memo, the path every real
// user takes.

#include "control_fixture.h"
#include "core/worked_solution.h"
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "window/Unit1.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Randomness that replays exactly from one 64-bit seed, on every machine (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t Seed) : FState(Seed) {}

    std::uint64_t Next() {
        std::uint64_t Z = (FState += 0x9E3779B97F4A7C15ULL);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBULL;
        return Z ^ (Z >> 31);
    }
    // 0 .. Count-1.
    int Below(int Count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(Count)); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    template <class T> const T& Of(const std::vector<T>& From) {
        return From[static_cast<std::size_t>(Below(static_cast<int>(From.size())))];
    }

private:
    std::uint64_t FState;
};

std::uint64_t EnvNumber(const char* Name, std::uint64_t Default) {
    const char* Value = std::getenv(Name);
    if (Value == nullptr || *Value == '\0') {
        return Default;
    }
    return std::strtoull(Value, nullptr, 0);
}

double ThreadCpuSeconds() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

long ResidentKiB() {
    std::FILE* File = std::fopen("/proc/self/statm", "r");
    if (File == nullptr) {
        return -1;
    }
    long Pages = 0;
    long Resident = 0;
    const int Read = std::fscanf(File, "%ld %ld", &Pages, &Resident);
    std::fclose(File);
    return Read == 2 ? Resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

std::string Show(const QString& Text) {
    return "\"" + Text.toStdString() + "\"";
}

// ---------------------------------------------------------------------------------------------
// Adversarial word lists: non-numbers, zero, huge and tiny exponents, 15 nines and a half,
// empty lines, lines with spaces, repeats, entries that are prefixes of others, æøå in both
// cases. A session takes a random handful of each pool in random order, repeats included.

std::vector<QString> Texts(std::initializer_list<const char16_t*> From) {
    std::vector<QString> Out;
    for (const char16_t* Text : From) {
        Out.push_back(QString::fromUtf16(Text));
    }
    return Out;
}

const std::vector<QString>& QuantityPool() {
    static const std::vector<QString> Pool = Texts({
        u"1",
        u"2",
        u"0",
        u"-0",
        u"12",
        u"1E4000",
        u"1E-4000",
        u"3E-5000",
        u"1E4932",
        u"4E4931",
        u"abc",
        u"",
        u" 2 ",
        u" ",
        u"0,5",
        u"0.5",
        u"-3",
        u"7",
        u"100",
        u"1e",
        u"2,5E-3",
        u"2.5E-3",
        u"æøå",
        u"ÆØÅ",
        u"ø1",
        u"1E-4940",
        u",",
        u".",
        u"+4",
        u"1 000",
        u"999999999999999,5",
        u"999999999999999.5",
        // More plain numbers, so that many sessions reach worked solutions.
        u"3",
        u"4",
        u"5",
        u"25",
        u"1,5",
        u"1.5",
        u"60",
        u"1E300",
        u"-2",
        u"0,001",
        u"0.001",
    });
    return Pool;
}

// Quantities that every session reads as numbers, whatever its decimal separator, none of them
// zero and none so large that a product of three overflows: the ratio and the answer can always
// be written.
const std::vector<QString>& SolvableQuantityPool() {
    static const std::vector<QString> Pool =
        Texts({u"1", u"2", u"3", u"4", u"5", u"7", u"12", u"25", u"60", u"100", u"-2", u"-3"});
    return Pool;
}

// Quantities that fail in some box: no number at all, zero (a given time of zero), and the
// largest power of ten (an answer beyond the largest value once the ratio exceeds about 1.2).
const std::vector<QString>& FailingQuantityPool() {
    static const std::vector<QString> Pool =
        Texts({u"abc", u"", u" ", u"æøå", u"1 000", u"0", u"-0", u"1E4932"});
    return Pool;
}

const std::vector<QString>& UnitPool() {
    static const std::vector<QString> Pool =
        Texts({u"kvinner", u"Kvinner", u"kvinne", u"k", u"", u" menn ", u"æbler", u"ÆBLER", u"Øl",
               u"ål", u"år", u"kvinner", u"katter", u"Ærfugl"});
    return Pool;
}

const std::vector<QString>& DeedPool() {
    static const std::vector<QString> Pool =
        Texts({u"klarer å åpne én pakke i løpet av", u"klarer", u"", u" spiser ", u"ÅPNER",
               u"åpner", u"øver på"});
    return Pool;
}

const std::vector<QString>& TimeUnitPool() {
    static const std::vector<QString> Pool =
        Texts({u"år", u"ÅR", u"århundre", u"uke", u"", u" dag ", u"dager", u"d", u"Ø"});
    return Pool;
}

// The default entry of each list file, as a missing file is created with it.
const std::vector<QString>& DefaultEntries() {
    static const std::vector<QString> Entries =
        Texts({u"1", u"kvinner", u"klarer å åpne én pakke i løpet av", u"år"});
    return Entries;
}
const char* const ListFiles[4] = {"mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"};

// Characters a user types at random: digits, both separators, the exponent letter, minus,
// space, æøå in both cases, a few letters.
const char16_t RandomCharacters[] = u"0123456789,.,.EEe--  æøåÆØÅkKaAx";

// ---------------------------------------------------------------------------------------------

struct BoxModel {
    TComboBox* Box = nullptr;
    std::vector<QString> Entries;
    QString Text;
    int Index = -1;
};

// A field the window writes: what it must show, and whether the window has written it yet.
struct FieldModel {
    TEdit* Edit = nullptr;
    QString Text;
};

struct ShownBox {
    QString Text;
    QString Caption;
    unsigned Flags;
};

// The report's boxes, seen through the message box's seam instead of a modal loop.
class BoxRecorder {
public:
    BoxRecorder() {
        FPrevious = SetMessageBoxFunction(
            [this](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
                Shown.push_back({ToQString(Text), ToQString(Caption), Flags});
                return MessageBoxButton::Ok;
            });
    }
    ~BoxRecorder() { SetMessageBoxFunction(FPrevious); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<ShownBox> Shown;

private:
    TMessageBoxFunction FPrevious;
};

// Figures of a run, for the soak.
struct RunFigures {
    double SlowestCpu = 0;
    double SlowestWall = 0;
    std::string SlowestStep;
    // What the steps reached, so that a run shows it was not idle.
    long Picks = 0;
    long Completions = 0;
    long Solutions = 0;
    long SolvedSteps = 0; // steps whose recalculation wrote a worked solution
    long Failures = 0;
    long OmBoxes = 0;
    long ResidentAfterWarmUp = -1;
    long ResidentAtEnd = -1;
};

constexpr double AnswerLimitSeconds = 1.0;

class Session {
public:
    Session(Random& Rng, RunFigures& Figures, bool Solvable)
        : FRng(Rng), FFigures(Figures), FSolvable(Solvable) {}

    // Sets up the folder, the lists and the window. Returns an empty text or what went wrong.
    std::string Start();
    // Runs one random step and checks the window against the model. Returns an empty text, or
    // what differs.
    std::string Step(long StepNumber);
    const std::deque<std::string>& Log() const { return FLog; }
    void Finish();

private:
    // Where the input focus is, as the model sees it.
    enum class Focus { Box, Field, Memo, OmButton, Other };

    void WriteLists();
    QString RandomEntryText(int Box);
    QString RandomTyping();
    std::string Describe(const std::string& What);

    Focus FocusOf(int& BoxIndex, TEdit*& Field) const;
    std::string FocusName() const;

    // The handler of box Box (0-based) and the recalculation, on the model.
    void Fire(int Box);
    void Pick(int Box, int Row);
    void TypeCharacter(int Box, QChar Typed, bool& ExpectCompletion, QString& Rest);
    void EditTo(int Box, const QString& NewText);

    std::string Check(const std::string& Action, bool ExpectCompletion, int CompletedBox,
                      const QString& Rest, bool ExpectOm);

    Random& FRng;
    RunFigures& FFigures;
    bool FSolvable;
    std::unique_ptr<TemporaryWorkingFolder> FFolder;
    std::unique_ptr<TForm1> FForm;
    std::array<BoxModel, 6> FBoxes;
    FieldModel FEdit1, FEdit2, FEdit3;
    QString FMemo;
    std::vector<QString> FExpectedBoxes;
    BoxRecorder FRecorder;
    QStringList FOmSeen;
    std::unique_ptr<QTimer> FModalCloser;
    // Steps left in a run of picks, one box after another. Random steps alone rarely leave all
    // six boxes with a selection at once, so the worked solution would seldom be checked.
    int FPickRun = 0;
    std::deque<std::string> FLog;
};

void Session::WriteLists() {
    const std::vector<QString>* Pools[4] = {&QuantityPool(), &UnitPool(), &DeedPool(),
                                            &TimeUnitPool()};
    std::vector<QString> Lists[4];
    for (int L = 0; L < 4; ++L) {
        int Kind = FRng.Below(20);
        if (FSolvable && Kind == 1) {
            Kind = 2; // no empty list: its box could never have a selection
        }
        if (Kind == 0) {
            // Missing: created with its default entry.
            Lists[L] = {DefaultEntries()[static_cast<std::size_t>(L)]};
            continue;
        }
        if (FSolvable && L == 0) {
            // 7 to 14 quantities, one in seven of them failing and the rest sure numbers, in
            // random order: three quantity boxes picked at random all hold sure numbers in at
            // least (6/7)^3, 63 %, of the picks, and the error boxes still come.
            const int Count = 7 + FRng.Below(8);
            const int Failing = Count / 7;
            for (int I = 0; I < Count; ++I) {
                Lists[L].push_back(
                    FRng.Of(I < Failing ? FailingQuantityPool() : SolvableQuantityPool()));
            }
            for (int I = Count - 1; I > 0; --I) {
                std::swap(Lists[L][static_cast<std::size_t>(I)],
                          Lists[L][static_cast<std::size_t>(FRng.Below(I + 1))]);
            }
        } else if (Kind != 1) { // Kind 1: an empty list, whose box can never have a selection.
            const int Count = 1 + FRng.Below(L == 0 ? 14 : 7);
            for (int I = 0; I < Count; ++I) {
                Lists[L].push_back(FRng.Of(*Pools[L]));
            }
        }
        // UTF-8 with its byte-order mark and CR LF line ends, so that every entry goes in as
        // written.
        QByteArray Bytes("\xEF\xBB\xBF");
        for (const QString& Entry : Lists[L]) {
            Bytes += Entry.toUtf8() + "\r\n";
        }
        TemporaryWorkingFolder::Write(ListFiles[L], Bytes.toStdString());
    }
    // Boxes in the order ComboBox1 .. ComboBox6: mengde, enhet, mengde, tidsenhet, mengde,
    // gjerning.
    const int ListOfBox[6] = {0, 1, 0, 3, 0, 2};
    for (int B = 0; B < 6; ++B) {
        FBoxes[static_cast<std::size_t>(B)].Entries = Lists[ListOfBox[B]];
    }
}

std::string Session::Start() {
    FFolder = std::make_unique<TemporaryWorkingFolder>();
    FormatSettings.DecimalSeparator = FRng.Chance(50) ? u',' : u'.';
    WriteLists();

    FForm = std::make_unique<TForm1>();
    FForm->AfterConstruction();
    TComboBox* const Boxes[6] = {FForm->ComboBox1, FForm->ComboBox2, FForm->ComboBox3,
                                 FForm->ComboBox4, FForm->ComboBox5, FForm->ComboBox6};
    const char* const DesignTexts[6] = {"mengde",    "enhet",  "mengde",
                                        "tidsenhet", "mengde", "gjerning"};
    for (std::size_t B = 0; B < 6; ++B) {
        FBoxes[B].Box = Boxes[B];
        FBoxes[B].Text = QString::fromLatin1(DesignTexts[B]);
        FBoxes[B].Index = -1;
        std::vector<QString> Items;
        for (int I = 0; I < Boxes[B]->Items().Count(); ++I) {
            Items.push_back(ToQString(Boxes[B]->Items()[I]));
        }
        if (Items != FBoxes[B].Entries) {
            return "ComboBox" + std::to_string(B + 1) + " was not filled with the list as written";
        }
    }
    FEdit1 = {FForm->Edit1, QString()};
    FEdit2 = {FForm->Edit2, QString()};
    FEdit3 = {FForm->Edit3, QString()};
    FMemo = QStringLiteral("Utregning");
    if (!FRecorder.Shown.empty()) {
        return "the creation handler reported a failure: " + Show(FRecorder.Shown[0].Text);
    }

    // Any modal box (the "Om" box) is noted and closed as soon as its loop runs.
    FModalCloser = std::make_unique<QTimer>();
    FModalCloser->setInterval(0);
    QObject::connect(FModalCloser.get(), &QTimer::timeout, [this] {
        if (QWidget* Modal = QApplication::activeModalWidget()) {
            FOmSeen << Modal->windowTitle();
            ++FFigures.OmBoxes;
            if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
                Box->accept();
            } else {
                Modal->close();
            }
        }
    });
    FModalCloser->start();

    QtWidget(FForm.get())->show();
    QApplication::setActiveWindow(QtWidget(FForm.get()));
    if (!QTest::qWaitForWindowActive(QtWidget(FForm.get()))) {
        return "the window did not become active";
    }
    if (QApplication::focusWidget() != QtWidget(FForm->ComboBox1)) {
        return "the focus did not start in ComboBox1";
    }
    return Check("start", false, -1, QString(), false);
}

void Session::Finish() {
    if (FModalCloser) {
        FModalCloser->stop();
    }
    FForm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    FModalCloser.reset();
    FFolder.reset();
    FormatSettings = TFormatSettings{};
}

QString Session::RandomEntryText(int Box) {
    const auto& Entries = FBoxes[static_cast<std::size_t>(Box)].Entries;
    if (Entries.empty()) {
        return RandomTyping();
    }
    QString Entry = FRng.Of(Entries);
    if (Entry.isEmpty()) {
        return RandomTyping();
    }
    Entry.truncate(1 + FRng.Below(static_cast<int>(Entry.size())));
    for (QChar& C : Entry) {
        if (FRng.Chance(50)) {
            C = FRng.Chance(50) ? C.toUpper() : C.toLower();
        }
    }
    return Entry;
}

QString Session::RandomTyping() {
    QString Typed;
    const int Length = 1 + FRng.Below(4);
    for (int I = 0; I < Length; ++I) {
        Typed +=
            QChar(RandomCharacters[FRng.Below(static_cast<int>(std::size(RandomCharacters) - 1))]);
    }
    return Typed;
}

std::string Session::Describe(const std::string& What) {
    FLog.push_back(What);
    if (FLog.size() > 60) {
        FLog.pop_front();
    }
    return What;
}

Session::Focus Session::FocusOf(int& BoxIndex, TEdit*& Field) const {
    QWidget* Focused = QApplication::focusWidget();
    BoxIndex = -1;
    Field = nullptr;
    for (int B = 0; B < 6; ++B) {
        const TComboBox* Box = FBoxes[static_cast<std::size_t>(B)].Box;
        if (Focused == QtWidget(Box) || Focused == QtWidget(Box)->lineEdit()) {
            BoxIndex = B;
            return Focus::Box;
        }
    }
    for (TEdit* Edit : {FForm->Edit1, FForm->Edit2, FForm->Edit3}) {
        if (Focused == QtWidget(Edit)) {
            Field = Edit;
            return Focus::Field;
        }
    }
    if (Focused == QtWidget(FForm->Memo1)) {
        return Focus::Memo;
    }
    if (Focused == QtWidget(FForm->Button2)) {
        return Focus::OmButton;
    }
    return Focus::Other;
}

std::string Session::FocusName() const {
    const QWidget* Focused = QApplication::focusWidget();
    const std::pair<const QWidget*, const char*> Names[] = {
        {QtWidget(FForm->ComboBox1), "ComboBox1"}, {QtWidget(FForm->ComboBox2), "ComboBox2"},
        {QtWidget(FForm->ComboBox3), "ComboBox3"}, {QtWidget(FForm->ComboBox4), "ComboBox4"},
        {QtWidget(FForm->ComboBox5), "ComboBox5"}, {QtWidget(FForm->ComboBox6), "ComboBox6"},
        {QtWidget(FForm->Edit1), "Edit1"},         {QtWidget(FForm->Edit2), "Edit2"},
        {QtWidget(FForm->Edit3), "Edit3"},         {QtWidget(FForm->Memo1), "Memo1"},
        {QtWidget(FForm->Button2), "Button2"},     {QtWidget(FForm.get()), "Form1"}};
    for (const auto& [Control, Name] : Names) {
        if (Focused == Control || (qobject_cast<const QComboBox*>(Control) != nullptr &&
                                   Focused == static_cast<const QComboBox*>(Control)->lineEdit())) {
            return Name;
        }
    }
    return Focused == nullptr ? "none" : Focused->metaObject()->className();
}

void Session::Fire(int Box) {
    const auto Shown = [this](int B) { return FBoxes[static_cast<std::size_t>(B)].Text; };
    if (Box == 0 || Box == 1 || Box == 5) {
        FEdit1.Text = QStringLiteral(", hvor mange ") + Shown(1) + u' ' + Shown(5);
    } else if (Box == 3) {
        FEdit3.Text = Shown(3);
    }
    ProportionChoice Choice;
    for (std::size_t B = 0; B < 6; ++B) {
        Choice.Boxes[B].Selected = FBoxes[B].Index >= 0;
        Choice.Boxes[B].Text = FBoxes[B].Text.toStdU16String();
    }
    try {
        const std::optional<WorkedSolution> Solution = SolveProportion(Choice, FormatSettings);
        if (!Solution) {
            return;
        }
        ++FFigures.Solutions;
        FEdit2.Text = QString::fromStdU16String(Solution->Answer);
        FMemo.clear();
        for (const std::u16string& Line : Solution->Lines) {
            FMemo += QString::fromStdU16String(Line) + QStringLiteral("\r\n");
        }
    } catch (const Exception& E) {
        // The report's text rule: a full stop after a last unit above ".".
        QString Text = QString::fromStdU16String(E.Message());
        if (!Text.isEmpty() && Text.back() > u'.') {
            Text += u'.';
        }
        FExpectedBoxes.push_back(Text);
        ++FFigures.Failures;
    }
}

void Session::Pick(int Box, int Row) {
    BoxModel& M = FBoxes[static_cast<std::size_t>(Box)];
    M.Index = Row;
    M.Text = M.Entries[static_cast<std::size_t>(Row)];
    ++FFigures.Picks;
    Fire(Box);
}

// An edit other than auto-completion and Backspace: fires and leaves no entry selected when it
// changed the text.
void Session::EditTo(int Box, const QString& NewText) {
    BoxModel& M = FBoxes[static_cast<std::size_t>(Box)];
    if (NewText == M.Text) {
        return;
    }
    M.Text = NewText;
    M.Index = -1;
    Fire(Box);
}

void Session::TypeCharacter(int Box, QChar Typed, bool& ExpectCompletion, QString& Rest) {
    BoxModel& M = FBoxes[static_cast<std::size_t>(Box)];
    const QLineEdit* Edit = QtWidget(M.Box)->lineEdit();
    int From = Edit->cursorPosition();
    int To = From;
    if (Edit->hasSelectedText()) {
        From = Edit->selectionStart();
        To = Edit->selectionEnd();
    }
    const QString Candidate = M.Text.left(From) + Typed + M.Text.mid(To);
    for (std::size_t Row = 0; Row < M.Entries.size(); ++Row) {
        const QString& Entry = M.Entries[Row];
        if (Entry.size() >= Candidate.size() &&
            QStringView(Entry).left(Candidate.size()).compare(Candidate, Qt::CaseInsensitive) ==
                0) {
            const QString Completed = Candidate + Entry.mid(Candidate.size());
            const bool Changed = static_cast<int>(Row) != M.Index || Completed != M.Text;
            M.Index = static_cast<int>(Row);
            M.Text = Completed;
            ExpectCompletion = true;
            ++FFigures.Completions;
            Rest = Entry.mid(Candidate.size());
            if (Changed) {
                Fire(Box);
            }
            return;
        }
    }
    EditTo(Box, Candidate);
}

std::string Session::Step(long StepNumber) {
    const long SolutionsBefore = FFigures.Solutions;
    int BoxIndex = -1;
    TEdit* Field = nullptr;
    const Focus Where = FocusOf(BoxIndex, Field);
    BoxModel* M = BoxIndex >= 0 ? &FBoxes[static_cast<std::size_t>(BoxIndex)] : nullptr;
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr) {
        Target = QtWidget(FForm.get());
    }
    const QString FieldBefore = Field != nullptr ? ToQString(Field->Text()) : QString();
    const QString MemoBefore = ToQString(FForm->Memo1->Text());

    bool ExpectCompletion = false;
    int CompletedBox = -1;
    QString Rest;
    bool ExpectOm = false;
    bool ObserveUndo = false;
    std::function<void()> Act;
    std::string What;

    const auto BoxName = [](int B) { return "ComboBox" + std::to_string(B + 1); };
    const auto KeyTo = [](QWidget* W, Qt::Key Key, Qt::KeyboardModifiers Modifiers,
                          const QString& Text = QString()) {
        QTest::sendKeyEvent(QTest::Click, W, Key, Text, Modifiers);
    };
    // A box with at least one entry, for the picks.
    const auto BoxWithEntries = [this](int Preferred) {
        for (int Try = 0; Try < 6; ++Try) {
            const int B = (Preferred + Try) % 6;
            if (!FBoxes[static_cast<std::size_t>(B)].Entries.empty()) {
                return B;
            }
        }
        return -1;
    };

    if (FPickRun == 0 && FRng.Chance(3)) {
        FPickRun = 6 + FRng.Below(7);
    }
    const bool InPickRun = FPickRun > 0;
    if (InPickRun) {
        --FPickRun;
    }
    const int Roll = InPickRun ? 60 + FRng.Below(250) : FRng.Below(1000);
    if (Roll < 60) {
        // Focus a box by clicking into its text field.
        const int B = FRng.Below(6);
        TComboBox* Box = FBoxes[static_cast<std::size_t>(B)].Box;
        QLineEdit* Edit = QtWidget(Box)->lineEdit();
        const QPoint At(1 + FRng.Below(std::max(1, Edit->width() - 2)), Edit->height() / 2);
        What = "click into the text of " + BoxName(B);
        Act = [Edit, At] { QTest::mouseClick(Edit, Qt::LeftButton, Qt::NoModifier, At); };
    } else if (Roll < 310) {
        const int B = BoxWithEntries(InPickRun ? FPickRun % 6 : FRng.Below(6));
        if (B < 0) {
            return Step(StepNumber);
        }
        BoxModel& P = FBoxes[static_cast<std::size_t>(B)];
        const int Row = FRng.Below(static_cast<int>(P.Entries.size()));
        What = "mouse: open the list of " + BoxName(B) + " and click entry " + std::to_string(Row);
        Pick(B, Row);
        QComboBox* Box = QtWidget(P.Box);
        Act = [Box, Row] {
            QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier,
                              QPoint(Box->width() - 6, Box->height() / 2));
            QAbstractItemView* View = Box->view();
            const QModelIndex Index = View->model()->index(Row, 0);
            View->scrollTo(Index);
            const QPoint Centre = View->visualRect(Index).center();
            // The pointer moves from the arrow into the list, which ends the list's guard
            // against the release of the click that opened it.
            QMouseEvent Move(QEvent::MouseMove, Centre, View->viewport()->mapToGlobal(Centre),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(View->viewport(), &Move);
            QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, Centre);
        };
    } else if (Roll < 320) {
        What = "click the Om button";
        ExpectOm = true;
        QPushButton* Om = QtWidget(FForm->Button2);
        Act = [Om] { QTest::mouseClick(Om, Qt::LeftButton); };
    } else if (Roll < 340) {
        const bool Memo = FRng.Chance(25);
        QWidget* W = Memo ? static_cast<QWidget*>(QtWidget(FForm->Memo1))
                          : static_cast<QWidget*>(QtWidget(FRng.Chance(34)   ? FForm->Edit1
                                                           : FRng.Chance(50) ? FForm->Edit2
                                                                             : FForm->Edit3));
        const QPoint At(1 + FRng.Below(std::max(1, W->width() - 2)), W->height() / 2);
        What = std::string("click into ") + W->metaObject()->className();
        Act = [W, At] { QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, At); };
    } else if (Roll < 380) {
        const bool Back = FRng.Chance(40);
        What = Back ? "Shift+Tab" : "Tab";
        Act = [Target, Back, KeyTo] {
            KeyTo(Target, Back ? Qt::Key_Backtab : Qt::Key_Tab,
                  Back ? Qt::ShiftModifier : Qt::NoModifier);
        };
    } else if (Where == Focus::Box && Roll < 460) {
        // Up or Down on the closed list: the entry before or after the selected one.
        const bool Down = FRng.Chance(60);
        What = std::string(Down ? "Down" : "Up") + " in " + BoxName(BoxIndex);
        const int Next = Down ? M->Index + 1 : M->Index - 1;
        if (Next >= 0 && Next < static_cast<int>(M->Entries.size())) {
            Pick(BoxIndex, Next);
        }
        Act = [Target, Down, KeyTo] {
            KeyTo(Target, Down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        };
    } else if (Where == Focus::Box && Roll < 530 && !M->Entries.empty()) {
        // The opened list: F4 or Alt+Down, Home, Down to the entry, then Return or Escape.
        const int Row = FRng.Below(static_cast<int>(M->Entries.size()));
        const bool Escape = FRng.Chance(30);
        const bool F4 = FRng.Chance(50);
        What = std::string(F4 ? "F4" : "Alt+Down") + ", Home, Down x" + std::to_string(Row) +
               (Escape ? ", Escape" : ", Return") + " in " + BoxName(BoxIndex);
        if (!Escape) {
            Pick(BoxIndex, Row);
        }
        QComboBox* Box = QtWidget(M->Box);
        Act = [Box, Row, Escape, F4, KeyTo] {
            KeyTo(Box, F4 ? Qt::Key_F4 : Qt::Key_Down, F4 ? Qt::NoModifier : Qt::AltModifier);
            QWidget* View = Box->view();
            KeyTo(View, Qt::Key_Home, Qt::NoModifier);
            for (int I = 0; I < Row; ++I) {
                KeyTo(View, Qt::Key_Down, Qt::NoModifier);
            }
            KeyTo(View, Escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
        };
    } else if (Roll < 800) {
        // One typed character, as a key or as an input-method commit: mostly the next
        // character of a prefix of an entry in mixed case, else a random one.
        const QString Source =
            (Where == Focus::Box && FRng.Chance(60)) ? RandomEntryText(BoxIndex) : RandomTyping();
        QString Typed = Source.left(1);
        if (Where == Focus::Box && Source.size() > 1 &&
            QtWidget(M->Box)->lineEdit()->hasSelectedText()) {
            // Type on from what is already there, when it is a prefix of the source.
            const int Done = QtWidget(M->Box)->lineEdit()->selectionStart();
            if (Done > 0 && Done < Source.size() &&
                QStringView(Source).left(Done).compare(M->Text.left(Done), Qt::CaseInsensitive) ==
                    0) {
                Typed = Source.mid(Done, 1);
            }
        }
        const QChar C = Typed[0];
        const bool Composed = FRng.Chance(20) && Where != Focus::OmButton && Where != Focus::Other;
        What = std::string(Composed ? "commit " : "type ") + Show(Typed);
        if (Where == Focus::Box) {
            What += " in " + BoxName(BoxIndex);
            TypeCharacter(BoxIndex, C, ExpectCompletion, Rest);
            CompletedBox = BoxIndex;
        } else if (Where == Focus::OmButton && C == u' ') {
            ExpectOm = true;
        }
        Act = [Target, Typed, Composed, KeyTo] {
            if (Composed) {
                QInputMethodEvent Commit;
                Commit.setCommitString(Typed);
                QApplication::sendEvent(Target, &Commit);
            } else {
                // Latin-1 key codes are the upper-case characters (Qt::Key_Aring is Å).
                const auto Key = static_cast<Qt::Key>(Typed[0].toUpper().unicode());
                KeyTo(Target, Key, Qt::NoModifier, Typed);
            }
        };
    } else if (Roll < 840) {
        What = "Backspace";
        if (Where == Focus::Box) {
            What += " in " + BoxName(BoxIndex);
            const QLineEdit* Edit = QtWidget(M->Box)->lineEdit();
            QString Text = M->Text;
            if (Edit->hasSelectedText()) {
                Text.remove(Edit->selectionStart(), Edit->selectionEnd() - Edit->selectionStart());
            } else if (Edit->cursorPosition() > 0) {
                Text.remove(Edit->cursorPosition() - 1, 1);
            }
            if (!M->Text.isEmpty()) {
                M->Index = -1;
            }
            M->Text = Text;
            Fire(BoxIndex);
        }
        Act = [Target, KeyTo] { KeyTo(Target, Qt::Key_Backspace, Qt::NoModifier); };
    } else if (Roll < 860) {
        What = "Delete";
        if (Where == Focus::Box) {
            What += " in " + BoxName(BoxIndex);
            const QLineEdit* Edit = QtWidget(M->Box)->lineEdit();
            QString Text = M->Text;
            if (Edit->hasSelectedText()) {
                Text.remove(Edit->selectionStart(), Edit->selectionEnd() - Edit->selectionStart());
            } else {
                Text.remove(Edit->cursorPosition(), 1);
            }
            EditTo(BoxIndex, Text);
        }
        Act = [Target, KeyTo] { KeyTo(Target, Qt::Key_Delete, Qt::NoModifier); };
    } else if (Roll < 910) {
        // Caret keys: the text field's own matter, read before the next step.
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> Keys[] = {
            {Qt::Key_Home, Qt::NoModifier},    {Qt::Key_End, Qt::NoModifier},
            {Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_A, Qt::ControlModifier},  {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier},
        };
        const auto& [Key, Modifiers] = Keys[FRng.Below(static_cast<int>(std::size(Keys)))];
        What = "key " + QKeySequence(QKeyCombination(Modifiers, Key)).toString().toStdString();
        const Qt::Key K = Key;
        const Qt::KeyboardModifiers Mods = Modifiers;
        Act = [Target, K, Mods, KeyTo] { KeyTo(Target, K, Mods); };
    } else if (Roll < 945) {
        // Paste, sometimes of a new clipboard text.
        if (FRng.Chance(50)) {
            const QString Clip = FRng.Chance(20)
                                     ? QString()
                                     : (BoxIndex >= 0 && FRng.Chance(50) ? RandomEntryText(BoxIndex)
                                                                         : RandomTyping());
            QGuiApplication::clipboard()->setText(Clip);
        }
        const QString Clip = QGuiApplication::clipboard()->text();
        What = "paste " + Show(Clip);
        if (Where == Focus::Box) {
            What += " in " + BoxName(BoxIndex);
            const QLineEdit* Edit = QtWidget(M->Box)->lineEdit();
            int From = Edit->cursorPosition();
            int To = From;
            if (Edit->hasSelectedText()) {
                From = Edit->selectionStart();
                To = Edit->selectionEnd();
            }
            // Pasting is an edit whenever it inserts or replaces something, even when the text
            // comes out the same.
            if (!Clip.isEmpty() || From != To) {
                M->Text = M->Text.left(From) + Clip + M->Text.mid(To);
                M->Index = -1;
                Fire(BoxIndex);
            }
        }
        Act = [Target, KeyTo] { KeyTo(Target, Qt::Key_V, Qt::ControlModifier); };
    } else if (Roll < 970) {
        What = "cut";
        if (Where == Focus::Box) {
            What += " in " + BoxName(BoxIndex);
            const QLineEdit* Edit = QtWidget(M->Box)->lineEdit();
            if (Edit->hasSelectedText()) {
                QString Text = M->Text;
                Text.remove(Edit->selectionStart(), Edit->selectionEnd() - Edit->selectionStart());
                EditTo(BoxIndex, Text);
            }
        }
        Act = [Target, KeyTo] { KeyTo(Target, Qt::Key_X, Qt::ControlModifier); };
    } else {
        // Undo: what it restores is the text field's own matter, so the model reads the text
        // afterwards and applies the rule for an edit.
        What = "undo";
        ObserveUndo = Where == Focus::Box;
        if (ObserveUndo) {
            What += " in " + BoxName(BoxIndex);
        }
        Act = [Target, KeyTo] { KeyTo(Target, Qt::Key_Z, Qt::ControlModifier); };
    }
    Describe(std::to_string(StepNumber) + ": " + What + " (focus " + FocusName() + ")");

    FRecorder.Shown.clear();
    FOmSeen.clear();
    const double Cpu0 = ThreadCpuSeconds();
    const auto Wall0 = std::chrono::steady_clock::now();
    Act();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double Cpu = ThreadCpuSeconds() - Cpu0;
    const double Wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall0).count();
    if (Cpu > FFigures.SlowestCpu) {
        FFigures.SlowestCpu = Cpu;
        FFigures.SlowestStep = What;
    }
    FFigures.SlowestWall = std::max(FFigures.SlowestWall, Wall);
    if (Cpu > AnswerLimitSeconds) {
        return "the window took " + std::to_string(Cpu) + " s of processing to answer (limit " +
               std::to_string(AnswerLimitSeconds) + " s)";
    }

    // Qt's offscreen platform activates each popup and box it shows and, unlike a window
    // manager, gives the activation back to no window when they close.
    if (QApplication::activeWindow() != QtWidget(FForm.get())) {
        QApplication::setActiveWindow(QtWidget(FForm.get()));
        QCoreApplication::processEvents();
    }

    if (ObserveUndo) {
        EditTo(BoxIndex, ToQString(M->Box->Text()));
    }
    // Typing into the fields and the memo is the user's own; nothing reads them, and the next
    // write by the window replaces them.
    if (Field != nullptr && Field->Text() != FieldBefore) {
        for (FieldModel* F : {&FEdit1, &FEdit2, &FEdit3}) {
            if (F->Edit == Field) {
                F->Text = ToQString(Field->Text());
            }
        }
    }
    if (FForm->Memo1->Text() != MemoBefore && Where == Focus::Memo) {
        FMemo = ToQString(FForm->Memo1->Text());
    }
    if (FFigures.Solutions > SolutionsBefore) {
        ++FFigures.SolvedSteps;
    }
    return Check(What, ExpectCompletion, CompletedBox, Rest, ExpectOm);
}

std::string Session::Check(const std::string& Action, bool ExpectCompletion, int CompletedBox,
                           const QString& Rest, bool ExpectOm) {
    std::ostringstream Out;
    for (std::size_t B = 0; B < 6; ++B) {
        const BoxModel& M = FBoxes[B];
        if (M.Box->Text() != M.Text) {
            Out << "ComboBox" << B + 1 << " shows " << Show(ToQString(M.Box->Text()))
                << ", expected " << Show(M.Text) << "\n";
        }
        if (M.Box->ItemIndex() != M.Index) {
            Out << "ComboBox" << B + 1 << " has entry " << M.Box->ItemIndex()
                << " selected, expected " << M.Index << "\n";
        }
    }
    if (ExpectCompletion) {
        const QLineEdit* Edit =
            QtWidget(FBoxes[static_cast<std::size_t>(CompletedBox)].Box)->lineEdit();
        if (Edit->selectedText() != Rest) {
            Out << "after completion ComboBox" << CompletedBox + 1 << " highlights "
                << Show(Edit->selectedText()) << ", expected the rest " << Show(Rest) << "\n";
        }
    }
    const std::pair<const char*, std::pair<QString, QString>> Fields[] = {
        {"Edit1", {ToQString(FForm->Edit1->Text()), FEdit1.Text}},
        {"Edit2", {ToQString(FForm->Edit2->Text()), FEdit2.Text}},
        {"Edit3", {ToQString(FForm->Edit3->Text()), FEdit3.Text}},
        {"Memo1", {ToQString(FForm->Memo1->Text()), FMemo}},
    };
    for (const auto& [Name, Texts] : Fields) {
        if (Texts.first != Texts.second) {
            Out << Name << " shows " << Show(Texts.first) << ", expected " << Show(Texts.second)
                << "\n";
        }
    }
    if (const QWidget* Focused = QApplication::focusWidget();
        Focused == nullptr || !Focused->isVisible() || Focused->window() != QtWidget(FForm.get())) {
        Out << "the input focus is on " << FocusName() << ", not on a control of the window\n";
    }
    if (QWidget* Popup = QApplication::activePopupWidget()) {
        Out << "a drop-down list is still open (" << Popup->metaObject()->className() << ")\n";
    }
    std::vector<QString> Shown;
    for (const ShownBox& Box : FRecorder.Shown) {
        // The "Om" box goes through the same message box as the report's boxes.
        if (Box.Caption == QStringLiteral("Om Kvotarium") &&
            Box.Flags == (MessageBoxFlag::OkButton | MessageBoxFlag::IconAsterisk)) {
            FOmSeen << Box.Caption;
            ++FFigures.OmBoxes;
            continue;
        }
        Shown.push_back(Box.Text);
        if (Box.Caption != Application.Title ||
            Box.Flags != (MessageBoxFlag::OkButton | MessageBoxFlag::IconError)) {
            Out << "an error box captioned " << Show(Box.Caption) << " with flags " << Box.Flags
                << "\n";
        }
    }
    if (Shown != FExpectedBoxes) {
        Out << "error boxes shown:";
        for (const QString& Text : Shown) {
            Out << " " << Show(Text);
        }
        Out << "; expected:";
        for (const QString& Text : FExpectedBoxes) {
            Out << " " << Show(Text);
        }
        Out << "\n";
    }
    // The recalculation fails in four ways only: the three floating-point failures with their
    // fixed texts, and a quantity box's text that is no number, quoted whole. Any other text
    // means the core or the report made one up.
    for (const QString& Text : FExpectedBoxes) {
        static const QStringList Fixed = {
            QStringLiteral("Floating point division by zero."),
            QStringLiteral("Invalid floating point operation."),
            QStringLiteral("Floating point overflow."),
        };
        // "'%s' is not a valid floating point value." with a quantity box's text for %s.
        const QString Tail = QStringLiteral("' is not a valid floating point value.");
        bool Conversion = false;
        if (Text.startsWith(u'\'') && Text.endsWith(Tail)) {
            const QString Quoted = Text.mid(1, Text.size() - 1 - Tail.size());
            for (const std::size_t Quantity : {0U, 2U, 4U}) {
                Conversion = Conversion || Quoted == FBoxes[Quantity].Text;
            }
        }
        if (!Fixed.contains(Text) && !Conversion) {
            Out << "the failure text " << Show(Text) << " is none of the four failure texts\n";
        }
    }
    FExpectedBoxes.clear();
    if (ExpectOm != !FOmSeen.isEmpty() ||
        (ExpectOm && FOmSeen != QStringList{QStringLiteral("Om Kvotarium")})) {
        Out << "modal boxes shown: " << FOmSeen.join(QStringLiteral(", ")).toStdString()
            << (ExpectOm ? "; expected the Om box" : "; expected none") << "\n";
    }
    const std::string Differences = Out.str();
    return Differences.empty() ? std::string() : "after " + Action + ":\n" + Differences;
}

// ---------------------------------------------------------------------------------------------

TEST(Monkey, RandomSessionsShowWhatTheModelSays) {
    std::uint64_t Seed = EnvNumber("KVOTARIUM_MONKEY_SEED", 0);
    if (Seed == 0) {
        std::random_device Device;
        Seed =
            (std::uint64_t{Device()} << 32) ^ Device() ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    const long Actions = static_cast<long>(EnvNumber("KVOTARIUM_MONKEY_ACTIONS", 20000));
    const bool Report = EnvNumber("KVOTARIUM_MONKEY_REPORT", 0) != 0;
    // 0: sessions of random length (a fresh window and fresh lists each); the soak runs one
    // session as long as a day's use of the program.
    const long SessionSteps = static_cast<long>(EnvNumber("KVOTARIUM_MONKEY_SESSION_STEPS", 0));
    const bool Solvable = EnvNumber("KVOTARIUM_MONKEY_SOLVABLE", 0) != 0;
    std::printf("monkey: seed 0x%016" PRIx64 ", %ld steps; replay with "
                "KVOTARIUM_MONKEY_SEED=0x%016" PRIx64 " KVOTARIUM_MONKEY_ACTIONS=%ld\n",
                Seed, Actions, Seed, Actions);
    std::fflush(stdout);

    Random Rng(Seed);
    RunFigures Figures;
    const long WarmUp = Actions / 10;
    long Done = 0;
    int Sessions = 0;
    while (Done < Actions) {
        ++Sessions;
        Session S(Rng, Figures, Solvable);
        const long Length =
            std::min<long>(Actions - Done, SessionSteps > 0 ? SessionSteps : 200 + Rng.Below(3000));
        std::string Failure = S.Start();
        for (long I = 0; I < Length && Failure.empty(); ++I) {
            Failure = S.Step(++Done);
            // Both taken with a window up, in the middle of a session.
            if (Done == WarmUp) {
                Figures.ResidentAfterWarmUp = ResidentKiB();
            } else if (Done == Actions) {
                Figures.ResidentAtEnd = ResidentKiB();
            }
        }
        if (!Failure.empty()) {
            std::ostringstream Log;
            for (const std::string& Line : S.Log()) {
                Log << "  " << Line << "\n";
            }
            S.Finish();
            FAIL() << "seed 0x" << std::hex << Seed << std::dec << ", session " << Sessions
                   << ", step " << Done << "\n"
                   << Failure << "the last steps:\n"
                   << Log.str() << "replay: KVOTARIUM_MONKEY_SEED=0x" << std::hex << Seed
                   << std::dec << " KVOTARIUM_MONKEY_ACTIONS=" << Actions;
        }
        S.Finish();
    }
    std::printf("monkey: %ld steps in %d sessions passed; slowest step %.3f s of processing "
                "(%.3f s on the clock): %s\n",
                Done, Sessions, Figures.SlowestCpu, Figures.SlowestWall,
                Figures.SlowestStep.c_str());
    std::printf("monkey: %ld picks, %ld completions, %ld worked solutions, %ld error boxes, "
                "%ld Om boxes\n",
                Figures.Picks, Figures.Completions, Figures.Solutions, Figures.Failures,
                Figures.OmBoxes);
    std::printf("monkey: %ld of %ld steps ended in a worked solution\n", Figures.SolvedSteps, Done);
    if (Report) {
        std::printf("monkey: resident memory after warm-up (%ld steps) %ld KiB, at the end %ld "
                    "KiB, growth %ld KiB\n",
                    WarmUp, Figures.ResidentAfterWarmUp, Figures.ResidentAtEnd,
                    Figures.ResidentAtEnd - Figures.ResidentAfterWarmUp);
    }
}

} // namespace

// The offscreen platform says, for every popup and box, that it cannot raise it or grab the
// keyboard; thousands of such lines would bury the seed and the figures.
static void QuietOffscreenPlatform(QtMsgType Type, const QMessageLogContext& Context,
                                   const QString& Message) {
    if (Message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    std::fprintf(stderr, "%s\n",
                 qFormatLogMessage(Type, Context, Message).toLocal8Bit().constData());
}

// Starts the application object as the program does, so that failures take the real report,
// whose boxes the test sees through the message box's seam.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietOffscreenPlatform);
    Application.Initialize();
    return RUN_ALL_TESTS();
}
