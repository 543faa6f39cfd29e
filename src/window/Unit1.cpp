// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Unit1.h"

#include "core/worked_solution.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "window/control_table.h"
#include "wordlists/word_lists.h"

#include <type_traits>

TForm1* Form1 = nullptr;

namespace {

void SetInitialText(TComboBox* Control, const char16_t* Text) {
    Control->SetText(Text);
}
void SetInitialText(TEdit* Control, const char16_t* Text) {
    Control->SetText(Text);
}
void SetInitialText(TMemo* Control, const char16_t* Text) {
    Control->SetText(Text);
}
void SetInitialText(TButton* Control, const char16_t* Text) {
    Control->SetCaption(Text);
}

template <auto Field> TControl* Create(TForm1& Form, const char16_t* Text) {
    using TControlClass = std::remove_pointer_t<std::remove_reference_t<decltype(Form.*Field)>>;
    auto* Control = new TControlClass(&Form);
    Form.*Field = Control;
    if (Text != nullptr) {
        SetInitialText(Control, Text);
    }
    return Control;
}

template <auto Field> TControl* FieldOf(const TForm1& Form) {
    return Form.*Field;
}

} // namespace

// The window reads as a sentence and has no labels, so every input carries its role as an
// accessible name and description; each description leads with the role, since on Linux a
// combo box's name is announced as its current text.
// clang-format off
const std::array<TControlRow, 12> ControlTable = {{
    // field                                                                place               text          accessible name            description
    {"ComboBox1", Create<&TForm1::ComboBox1>, FieldOf<&TForm1::ComboBox1>, {8, 8, 62, 21},     u"mengde",    u"mengde",                 u"mengde: hvor mange det gjelder i det som er gitt"},
    {"Edit1",     Create<&TForm1::Edit1>,     FieldOf<&TForm1::Edit1>,     {8, 37, 434, 21},   nullptr,      u"spørsmål",               u"spørsmålet, bygd av enheten og gjerningen"},
    {"Edit3",     Create<&TForm1::Edit3>,     FieldOf<&TForm1::Edit3>,     {516, 37, 157, 21}, nullptr,      u"tidsenhet i spørsmålet", u"tidsenheten som spørsmålet gjelder"},
    {"ComboBox3", Create<&TForm1::ComboBox3>, FieldOf<&TForm1::ComboBox3>, {448, 8, 62, 21},   u"mengde",    u"gitt tid",               u"gitt tid: tiden i det som er gitt"},
    {"ComboBox5", Create<&TForm1::ComboBox5>, FieldOf<&TForm1::ComboBox5>, {448, 37, 62, 21},  u"mengde",    u"spurt tid",              u"spurt tid: tiden spørsmålet gjelder"},
    {"Edit2",     Create<&TForm1::Edit2>,     FieldOf<&TForm1::Edit2>,     {8, 159, 601, 21},  nullptr,      u"svar",                   u"svaret på spørsmålet, som en setning"},
    {"ComboBox2", Create<&TForm1::ComboBox2>, FieldOf<&TForm1::ComboBox2>, {76, 8, 81, 21},    u"enhet",     u"enhet",                  u"enhet: hva mengden teller, for eksempel kvinner"},
    {"ComboBox4", Create<&TForm1::ComboBox4>, FieldOf<&TForm1::ComboBox4>, {516, 8, 157, 21},  u"tidsenhet", u"tidsenhet",              u"tidsenhet: enheten for begge tidene, for eksempel år"},
    {"ComboBox6", Create<&TForm1::ComboBox6>, FieldOf<&TForm1::ComboBox6>, {163, 8, 279, 21},  u"gjerning",  u"gjerning",               u"gjerning: hva enheten gjør i den gitte tiden"},
    {"Memo1",     Create<&TForm1::Memo1>,     FieldOf<&TForm1::Memo1>,     {8, 66, 665, 87},   u"Utregning", u"utregning",              u"utregningen steg for steg"},
    {"Button1",   Create<&TForm1::Button1>,   FieldOf<&TForm1::Button1>,   {296, 208, 75, 25}, u"Button1",   nullptr,                   nullptr},
    {"Button2",   Create<&TForm1::Button2>,   FieldOf<&TForm1::Button2>,   {615, 159, 58, 23}, u"Om",        u"Om",                     u"om Kvotarium: navn og versjon"},
}};
// clang-format on

namespace {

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

// The twelve controls from the table, made in the table's order, which Tab follows. Every input
// (all but the buttons) has the face colour of buttons.
void CreateControls(TForm1& Form) {
    for (const TControlRow& Row : ControlTable) {
        TControl* Control = Row.Create(Form, Row.Text);
        Control->SetName(Row.Name);
        Control->SetBoundsRect(Row.Place);
        if (Row.AccessibleName != nullptr) {
            Control->SetAccessibleText(Row.AccessibleName, Row.Description);
        }
        if (dynamic_cast<TButton*>(Control) == nullptr) {
            Control->SetColor(clBtnFace);
        }
    }
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    // 1. The window itself.
    SetCaption(u"Kvotarium");
    SetClientSize(681, 190);
    SetFont({u"Tahoma", 11});

    // 2. Its controls; Button1 is the recalculation's hidden trigger, never seen or reached.
    CreateControls(*this);
    Button1->SetEnabled(false);
    Button1->SetVisible(false);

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
    ComboBox1->SetFocus();
}

void TForm1::SetQuestionLine() {
    const std::u16string Unit = ComboBox2->Text();
    const std::u16string Deed = ComboBox6->Text();
    Edit1->SetText(u", hvor mange " + Unit + u' ' + Deed);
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
        Choice[Row.Role] = {Box->ItemIndex() >= 0, Box->Text()};
    }
    const std::optional<WorkedSolution> Solution = SolveProportion(Choice, FormatSettings);
    if (!Solution) {
        return;
    }
    Edit2->SetText(Solution->Answer);
    std::u16string Lines;
    for (const std::u16string& Line : Solution->Lines) {
        Lines += Line + u"\r\n";
    }
    Memo1->SetText(Lines);
}

// The word lists, then the boxes, list by list: each entry goes to every box that the list
// fills in turn, so a box that can take no more fails with the others of its list one entry
// behind.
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
            for (TComboBox* Box : Boxes) {
                Box->Items().Add(Entry);
            }
        }
    }
}

void TForm1::Button2Click(TObject*) {
    ShowMessageBox(u"Kvotarium " KVOTARIUM_VERSION u"\n\nSetter opp og løser reguladetri-oppgaver "
                   u"på norsk, med utregningen steg for steg.",
                   u"Om Kvotarium", MessageBoxFlag::OkButton | MessageBoxFlag::IconAsterisk);
}
