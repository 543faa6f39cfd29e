// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Unit1.h"

#include "core/worked_solution.h"
#include "platform/format_settings.h"
#include "platform/message_box.h"
#include "wordlists/word_lists.h"

#include <type_traits>

TForm1* Form1 = nullptr;

namespace {

QString FromCore(const std::u16string& Text) {
    return QString::fromStdU16String(Text);
}

// The window reads as a sentence and has no labels, so every input carries its role as an
// accessible name and description. On Linux, Qt announces a combo box's current text as its
// name and passes only the description through: the description leads with the role.
// A box's text field is an accessible object of its own, which would otherwise be nameless.
void Describe(QWidget* Control, const QString& Name, const QString& Description) {
    Control->setAccessibleName(Name);
    Control->setAccessibleDescription(Description);
    if (auto* Box = qobject_cast<QComboBox*>(Control)) {
        Box->lineEdit()->setAccessibleName(Name);
        Box->lineEdit()->setAccessibleDescription(Description);
    }
}

// One control of the window, one row each, in field order, which is also the order of Tab:
// where it sits ({left, top, width, height}; there is no layout, so nothing moves or grows
// when the window is resized or maximised), the text it shows at first (nullptr: none) and
// how assistive technology names it (nullptr: it is never reached).
struct ControlRow {
    QWidget* (*Create)(TForm1& Form, const char16_t* Text); // makes it into its field
    QRect Place;
    const char16_t* Text;
    const char16_t* AccessibleName;
    const char16_t* Description;
};

void SetInitialText(TComboBox* Control, const QString& Text) {
    Control->SetText(Text);
}
void SetInitialText(TEdit* Control, const QString& Text) {
    Control->SetText(Text);
}
void SetInitialText(TMemo* Control, const QString& Text) {
    Control->SetText(Text);
}
void SetInitialText(TButton* Control, const QString& Text) {
    Control->setText(Text);
}

template <auto Field> QWidget* Create(TForm1& Form, const char16_t* Text) {
    using TControl = std::remove_pointer_t<std::remove_reference_t<decltype(Form.*Field)>>;
    auto* Control = new TControl(&Form);
    Form.*Field = Control;
    if (Text != nullptr) {
        SetInitialText(Control, QString::fromUtf16(Text));
    }
    return Control;
}

// clang-format off
const ControlRow ControlTable[] = {
    // field                     place               text          accessible name            description
    {Create<&TForm1::ComboBox1>, {8, 8, 62, 21},     u"mengde",    u"mengde",                 u"mengde: hvor mange det gjelder i det som er gitt"},
    {Create<&TForm1::Edit1>,     {8, 37, 434, 21},   nullptr,      u"spørsmål",               u"spørsmålet, bygd av enheten og gjerningen"},
    {Create<&TForm1::Edit3>,     {516, 37, 157, 21}, nullptr,      u"tidsenhet i spørsmålet", u"tidsenheten som spørsmålet gjelder"},
    {Create<&TForm1::ComboBox3>, {448, 8, 62, 21},   u"mengde",    u"gitt tid",               u"gitt tid: tiden i det som er gitt"},
    {Create<&TForm1::ComboBox5>, {448, 37, 62, 21},  u"mengde",    u"spurt tid",              u"spurt tid: tiden spørsmålet gjelder"},
    {Create<&TForm1::Edit2>,     {8, 159, 601, 21},  nullptr,      u"svar",                   u"svaret på spørsmålet, som en setning"},
    {Create<&TForm1::ComboBox2>, {76, 8, 81, 21},    u"enhet",     u"enhet",                  u"enhet: hva mengden teller, for eksempel kvinner"},
    {Create<&TForm1::ComboBox4>, {516, 8, 157, 21},  u"tidsenhet", u"tidsenhet",              u"tidsenhet: enheten for begge tidene, for eksempel år"},
    {Create<&TForm1::ComboBox6>, {163, 8, 279, 21},  u"gjerning",  u"gjerning",               u"gjerning: hva enheten gjør i den gitte tiden"},
    {Create<&TForm1::Memo1>,     {8, 66, 665, 87},   u"Utregning", u"utregning",              u"utregningen steg for steg"},
    {Create<&TForm1::Button1>,   {296, 208, 75, 25}, u"Button1",   nullptr,                   nullptr},
    {Create<&TForm1::Button2>,   {615, 159, 58, 23}, u"Om",        u"Om",                     u"om Kvotarium: navn og versjon"},
};
// clang-format on

// Which box shows which role of the problem, in the order of the roles, and which word list
// fills it.
struct RoleBox {
    ProportionRole Role;
    TComboBox* TForm1::*Box;
    WordListKind List;
};

constexpr RoleBox RoleBoxes[] = {
    {ProportionRole::Quantity, &TForm1::ComboBox1, WordListKind::mengde},
    {ProportionRole::Unit, &TForm1::ComboBox2, WordListKind::enhet},
    {ProportionRole::GivenTime, &TForm1::ComboBox3, WordListKind::mengde},
    {ProportionRole::TimeUnit, &TForm1::ComboBox4, WordListKind::tidsenhet},
    {ProportionRole::AskedTime, &TForm1::ComboBox5, WordListKind::mengde},
    {ProportionRole::Deed, &TForm1::ComboBox6, WordListKind::gjerning},
};

// The twelve controls from the table, chained for Tab in the table's order. Every input (all
// but the buttons) has the face colour of buttons.
void CreateControls(TForm1& Form) {
    QWidget* Previous = nullptr;
    for (const ControlRow& Row : ControlTable) {
        QWidget* Control = Row.Create(Form, Row.Text);
        Control->setGeometry(Row.Place);
        if (Previous != nullptr) {
            QWidget::setTabOrder(Previous, Control);
        }
        Previous = Control;
        if (Row.AccessibleName != nullptr) {
            Describe(Control, QString::fromUtf16(Row.AccessibleName),
                     QString::fromUtf16(Row.Description));
        }
        if (qobject_cast<QPushButton*>(Control) == nullptr) {
            SetBtnFaceColor(Control);
        }
    }
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    // 1. The window itself.
    SetCaption(QStringLiteral("Kvotarium"));
    SetClientSize(681, 190);
    setFont(DesignFont(QStringLiteral("Tahoma"), 11));

    // 2. Its controls; Button1 is the recalculation's hidden trigger, never seen or reached.
    CreateControls(*this);
    Button1->setEnabled(false);
    Button1->setVisible(false);

    // 3. The handlers.
    ComboBox1->OnChange = [this](TObject* Sender) { ComboBox1Change(Sender); };
    ComboBox2->OnChange = [this](TObject* Sender) { ComboBox2Change(Sender); };
    ComboBox3->OnChange = [this](TObject* Sender) { ComboBox3Change(Sender); };
    ComboBox4->OnChange = [this](TObject* Sender) { ComboBox4Change(Sender); };
    ComboBox5->OnChange = [this](TObject* Sender) { ComboBox5Change(Sender); };
    ComboBox6->OnChange = [this](TObject* Sender) { ComboBox6Change(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };

    // Focus goes to the first control in tab order when the window first becomes active.
    ComboBox1->setFocus();
}

void TForm1::SetQuestionLine() {
    const QString Unit = ComboBox2->Text();
    const QString Deed = ComboBox6->Text();
    Edit1->SetText(QStringLiteral(", hvor mange ") + Unit + u' ' + Deed);
}

void TForm1::ComboBox1Change(TObject*) {
    SetQuestionLine();
    Button1->Click();
}

void TForm1::ComboBox2Change(TObject*) {
    SetQuestionLine();
    Button1->Click();
}

void TForm1::ComboBox6Change(TObject*) {
    SetQuestionLine();
    Button1->Click();
}

void TForm1::ComboBox4Change(TObject*) {
    Edit3->SetText(ComboBox4->Text());
    Button1->Click();
}

void TForm1::ComboBox3Change(TObject*) {
    Button1->Click();
}

void TForm1::ComboBox5Change(TObject*) {
    Button1->Click();
}

// The recalculation. Both fields change only after the whole solution is built, so a failure
// leaves them as they were.
void TForm1::Button1Click(TObject*) {
    ProportionChoice Choice;
    for (const RoleBox& Row : RoleBoxes) {
        const TComboBox* Box = this->*Row.Box;
        Choice[Row.Role] = {Box->ItemIndex() >= 0, Box->Text().toStdU16String()};
    }
    const std::optional<WorkedSolution> Solution = SolveProportion(Choice, FormatSettings);
    if (!Solution) {
        return;
    }
    Edit2->SetText(FromCore(Solution->Answer));
    QString Lines;
    for (const std::u16string& Line : Solution->Lines) {
        Lines += FromCore(Line) + QStringLiteral("\r\n");
    }
    Memo1->SetText(Lines);
}

// The word lists, then the boxes, list by list: each entry goes to every box that the list
// fills in turn (one shared string for them), so a box that can take no more fails with the
// others of its list one entry behind.
void TForm1::FormCreate(TObject*) {
    const TWordLists Lists = CreateAndLoadWordLists();
    for (std::size_t Kind = 0; Kind < WordListCount; ++Kind) {
        std::vector<TComboBox*> Boxes;
        for (const RoleBox& Row : RoleBoxes) {
            if (Row.List == static_cast<WordListKind>(Kind)) {
                Boxes.push_back(this->*Row.Box);
            }
        }
        for (const std::u16string& Entry : Lists[Kind]) {
            const QString Text = FromCore(Entry);
            for (TComboBox* Box : Boxes) {
                Box->Items().Add(Text);
            }
        }
    }
}

void TForm1::Button2Click(TObject*) {
    ShowMessageBox(QStringLiteral("Kvotarium " KVOTARIUM_VERSION) +
                       QStringLiteral("\n\nSetter opp og løser reguladetri-oppgaver på norsk, "
                                      "med utregningen steg for steg."),
                   QStringLiteral("Om Kvotarium"), MB_OK | MB_ICONASTERISK);
}
