// SPDX-License-Identifier: GPL-3.0-or-later
// One auto-completing keystroke in the window with a million entries in the quantity list,
// from the key event to the end of the change handler and its recalculation. The goal is one
// frame (16 ms). Runs on Qt's offscreen platform in a temporary working folder.
//
// Cases:
//   CompletesFirstEntry  the typed letter begins the first entry: the scan stops at once
//   CompletesLastEntry   only the last entry begins with it: the whole list is scanned
//   BeginsNoEntry        no entry begins with it: the whole list is scanned, then the letter
//                        goes into the text as typed
#include "platform/qt/qt_access.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Entries = 1'000'000;

// The window, created once, over a quantity list of Entries numbers and then "zebra".
TForm1& Window() {
    static std::unique_ptr<TForm1> Form = [] {
        static QTemporaryDir Folder;
        QDir::setCurrent(Folder.path());
        QFile List(QStringLiteral("mengde.txt"));
        if (!List.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the list file");
        }
        QByteArray Bytes;
        for (int I = 1; I < Entries; ++I) {
            Bytes += QByteArray::number(I) + "\r\n";
        }
        Bytes += "zebra\r\n";
        List.write(Bytes);
        List.close();
        auto Made = std::make_unique<TForm1>();
        Made->AfterConstruction();
        QtWidget(Made.get())->show();
        QApplication::processEvents();
        return Made;
    }();
    return *Form;
}

void Keystroke(benchmark::State& State, const QString& Typed) {
    TComboBox* Box = Window().ComboBox1;
    QtWidget(Box)->setFocus();
    for (auto _ : State) {
        State.PauseTiming();
        Box->SetText(u"");
        State.ResumeTiming();
        QTest::keyClicks(QtWidget(Box), Typed);
    }
    State.counters["entries"] = Box->Items().Count();
}

void CompletesFirstEntry(benchmark::State& State) {
    Keystroke(State, QStringLiteral("1"));
}
void CompletesLastEntry(benchmark::State& State) {
    Keystroke(State, QStringLiteral("z"));
}
void BeginsNoEntry(benchmark::State& State) {
    Keystroke(State, QStringLiteral("x"));
}

BENCHMARK(CompletesFirstEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(CompletesLastEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BeginsNoEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
