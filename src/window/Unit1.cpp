#include "window/Unit1.h"

#include "core/worked_solution.h"
#include "platform/format_settings.h"
#include "wordlists/word_lists.h"

#include <QMessageBox>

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

template <class TControl>
TControl* MakeControl(TForm* Form, int Left, int Top, int Width, int Height) {
    auto* Control = new TControl(Form);
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("Kvotarium"));
    SetClientSize(681, 190);
    setFont(DesignFont(QStringLiteral("Tahoma"), 11));

    // Created in field order, which is also the order of Tab. Positions and sizes are fixed:
    // there is no layout, so nothing moves or grows when the window is resized or maximised.
    ComboBox1 = MakeControl<TComboBox>(this, 8, 8, 62, 21);
    Edit1 = MakeControl<TEdit>(this, 8, 37, 434, 21);
    Edit3 = MakeControl<TEdit>(this, 516, 37, 157, 21);
    ComboBox3 = MakeControl<TComboBox>(this, 448, 8, 62, 21);
    ComboBox5 = MakeControl<TComboBox>(this, 448, 37, 62, 21);
    Edit2 = MakeControl<TEdit>(this, 8, 159, 601, 21);
    ComboBox2 = MakeControl<TComboBox>(this, 76, 8, 81, 21);
    ComboBox4 = MakeControl<TComboBox>(this, 516, 8, 157, 21);
    ComboBox6 = MakeControl<TComboBox>(this, 163, 8, 279, 21);
    Memo1 = MakeControl<TMemo>(this, 8, 66, 665, 87);
    Button1 = MakeControl<TButton>(this, 296, 208, 75, 25);
    Button2 = MakeControl<TButton>(this, 615, 159, 58, 23);

    QWidget* const TabOrder[] = {ComboBox1, Edit1,     Edit3,     ComboBox3, ComboBox5, Edit2,
                                 ComboBox2, ComboBox4, ComboBox6, Memo1,     Button2};
    for (std::size_t I = 0; I + 1 < std::size(TabOrder); ++I) {
        setTabOrder(TabOrder[I], TabOrder[I + 1]);
    }

    ComboBox1->SetText(QStringLiteral("mengde"));
    ComboBox2->SetText(QStringLiteral("enhet"));
    ComboBox3->SetText(QStringLiteral("mengde"));
    ComboBox4->SetText(QStringLiteral("tidsenhet"));
    ComboBox5->SetText(QStringLiteral("mengde"));
    ComboBox6->SetText(QStringLiteral("gjerning"));
    Memo1->SetText(QStringLiteral("Utregning"));
    Button1->setText(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Button1->setVisible(false);
    Button2->setText(QStringLiteral("Om"));

    for (QWidget* Control :
         std::initializer_list<QWidget*>{ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5,
                                         ComboBox6, Edit1, Edit2, Edit3, Memo1}) {
        SetBtnFaceColor(Control);
    }

    Describe(ComboBox1, QStringLiteral("mengde"),
             QStringLiteral("mengde: hvor mange det gjelder i det som er gitt"));
    Describe(ComboBox2, QStringLiteral("enhet"),
             QStringLiteral("enhet: hva mengden teller, for eksempel kvinner"));
    Describe(ComboBox6, QStringLiteral("gjerning"),
             QStringLiteral("gjerning: hva enheten gjør i den gitte tiden"));
    Describe(ComboBox3, QStringLiteral("gitt tid"),
             QStringLiteral("gitt tid: tiden i det som er gitt"));
    Describe(ComboBox4, QStringLiteral("tidsenhet"),
             QStringLiteral("tidsenhet: enheten for begge tidene, for eksempel år"));
    Describe(ComboBox5, QStringLiteral("spurt tid"),
             QStringLiteral("spurt tid: tiden spørsmålet gjelder"));
    Describe(Edit1, QStringLiteral("spørsmål"),
             QStringLiteral("spørsmålet, bygd av enheten og gjerningen"));
    Describe(Edit3, QStringLiteral("tidsenhet i spørsmålet"),
             QStringLiteral("tidsenheten som spørsmålet gjelder"));
    Describe(Edit2, QStringLiteral("svar"), QStringLiteral("svaret på spørsmålet, som en setning"));
    Describe(Memo1, QStringLiteral("utregning"), QStringLiteral("utregningen steg for steg"));
    Describe(Button2, QStringLiteral("Om"), QStringLiteral("om Kvotarium: navn og versjon"));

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
    const TComboBox* const Boxes[] = {ComboBox1, ComboBox2, ComboBox3,
                                      ComboBox4, ComboBox5, ComboBox6};
    ProportionChoice Choice;
    for (std::size_t I = 0; I < Choice.Boxes.size(); ++I) {
        Choice.Boxes[I].Selected = Boxes[I]->ItemIndex() >= 0;
        Choice.Boxes[I].Text = Boxes[I]->Text().toStdU16String();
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

// The word lists, then the boxes: each quantity entry goes to ComboBox1, ComboBox3 and
// ComboBox5 in turn (one shared string for the three), then the units, the deeds and the time
// units to their one box each.
void TForm1::FormCreate(TObject*) {
    const TWordLists Lists = CreateAndLoadWordLists();
    const auto ListOf = [&Lists](WordListKind Kind) -> const std::vector<std::u16string>& {
        return Lists[static_cast<std::size_t>(Kind)];
    };
    for (const std::u16string& Entry : ListOf(WordListKind::mengde)) {
        const QString Text = FromCore(Entry);
        ComboBox1->Items().Add(Text);
        ComboBox3->Items().Add(Text);
        ComboBox5->Items().Add(Text);
    }
    for (const std::u16string& Entry : ListOf(WordListKind::enhet)) {
        ComboBox2->Items().Add(FromCore(Entry));
    }
    for (const std::u16string& Entry : ListOf(WordListKind::gjerning)) {
        ComboBox6->Items().Add(FromCore(Entry));
    }
    for (const std::u16string& Entry : ListOf(WordListKind::tidsenhet)) {
        ComboBox4->Items().Add(FromCore(Entry));
    }
}

void TForm1::Button2Click(TObject*) {
    QMessageBox Box(QMessageBox::Information, QStringLiteral("Om Kvotarium"),
                    QStringLiteral("Kvotarium " KVOTARIUM_VERSION) +
                        QStringLiteral("\n\nSetter opp og løser reguladetri-oppgaver på norsk, "
                                       "med utregningen steg for steg."),
                    QMessageBox::Ok, this);
    Box.exec();
}
