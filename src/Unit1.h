#pragma once
// The main window TForm1 (being built).
