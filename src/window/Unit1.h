// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window TForm1: the word problem laid out as a sentence in six editable drop-down
// boxes, the question line, the worked solution and the answer.
//
// Its work is small and fixed: FormCreate fills the boxes from the word-list files; each change
// handler refreshes the field it is responsible for and then triggers the recalculation through
// the click action of the hidden button Button1; Button1Click solves the problem the boxes
// describe and shows the answer and the worked solution.
//
// Does not: keep any state of its own, read a field it wrote, or catch a failure (a failure
// leaves the handler and is reported around the event that ran it).

#include "platform/components/controls.h"
#include "platform/components/forms.h"

class TForm1 : public TForm {
public:
    // The fields, in this order; it is also the tab order.
    TComboBox* ComboBox1; // first quantity
    TEdit* Edit1;         // question line
    TEdit* Edit3;         // time-unit echo
    TComboBox* ComboBox3; // given time amount
    TComboBox* ComboBox5; // asked time amount
    TEdit* Edit2;         // answer sentence
    TComboBox* ComboBox2; // unit
    TComboBox* ComboBox4; // time unit
    TComboBox* ComboBox6; // deed
    TMemo* Memo1;         // worked solution
    TButton* Button1;     // hidden trigger of the recalculation
    TButton* Button2;     // "Om"

    // Builds the window and its controls with their designed settings, hidden. OnCreate runs in
    // AfterConstruction, which the creator calls.
    explicit TForm1(TComponent* AOwner = nullptr);

    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void FormCreate(TObject* Sender);
    // The "Om" button: a small modal box about the program.
    void Button2Click(TObject* Sender);

private:
    void SetQuestionLine();
};

// The one window of the program, created at start-up.
extern TForm1* Form1;
