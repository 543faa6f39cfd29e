// SPDX-License-Identifier: GPL-3.0-or-later
// The form's peer on Win32: a top-level window with a sizeable frame, whose window procedure
// hands its controls' notifications and colour requests to their peers; and the helpers the
// backend's files share (win32_backend.h).
#include "platform/components/peers.h"
#include "platform/shell/application.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_form.h"

#include <initguid.h>
#include <ole2.h>
#include <oleacc.h>

namespace Win32Backend {

namespace {

constexpr wchar_t PeerProperty[] = L"KvotariumPeer";

LRESULT CALLBACK FormProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

} // namespace

void Bind(HWND Window, TWin32Control* Control) {
    ::SetPropW(Window, PeerProperty, Control);
}

void Unbind(HWND Window) {
    ::RemovePropW(Window, PeerProperty);
}

TWin32Control* ControlOf(HWND Window) {
    return Window == nullptr ? nullptr
                             : static_cast<TWin32Control*>(::GetPropW(Window, PeerProperty));
}

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

const wchar_t* FormClass() {
    static const ATOM Class = [] {
        WNDCLASSEXW Description{};
        Description.cbSize = sizeof Description;
        Description.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        Description.lpfnWndProc = FormProcedure;
        Description.hInstance = Instance();
        Description.hIcon = ::LoadIconW(Instance(), L"MAINICON");
        Description.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        Description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Description.lpszClassName = L"TKvotariumForm";
        return ::RegisterClassExW(&Description);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(Class));
}

int Scale(int Pixels) {
    static const int Dpi = [] {
        HDC Screen = ::GetDC(nullptr);
        const int Value = Screen != nullptr ? ::GetDeviceCaps(Screen, LOGPIXELSY) : 96;
        if (Screen != nullptr) {
            ::ReleaseDC(nullptr, Screen);
        }
        return Value > 0 ? Value : 96;
    }();
    return ::MulDiv(Pixels, Dpi, 96);
}

std::u16string WindowText(HWND Window) {
    const int Length = ::GetWindowTextLengthW(Window);
    std::u16string Text(static_cast<std::size_t>(Length) + 1, u'\0');
    const int Copied =
        ::GetWindowTextW(Window, reinterpret_cast<wchar_t*>(Text.data()), Length + 1);
    Text.resize(static_cast<std::size_t>(Copied > 0 ? Copied : 0));
    return Text;
}

void Annotate(HWND Window, const std::u16string& Name, const std::u16string& Description) {
    // One service for the whole process, made when first needed; where the system has none
    // (CoCreateInstance fails), the controls simply go without names.
    static IAccPropServices* const Services = [] {
        IAccPropServices* Made = nullptr;
        if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&Made)))) {
            return static_cast<IAccPropServices*>(nullptr);
        }
        return Made;
    }();
    if (Services == nullptr) {
        return;
    }
    Services->SetHwndPropStr(Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, Wide(Name));
    Services->SetHwndPropStr(Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_DESCRIPTION, Wide(Description));
}

// ---------------------------------------------------------------------------------------------

TWin32Form::TWin32Form(TForm& Form) : FForm(Form) {
    FWindow = ::CreateWindowExW(WS_EX_CONTROLPARENT, FormClass(), L"",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), this);
    if (FWindow == nullptr) {
        throw EOutOfResources(u"Error creating window");
    }
}

TWin32Form::~TWin32Form() {
    ::DestroyWindow(FWindow);
    if (FFont != nullptr) {
        ::DeleteObject(FFont);
    }
}

void TWin32Form::SetCaption(const std::u16string& Caption) {
    ::SetWindowTextW(FWindow, Wide(Caption));
}

void TWin32Form::SetClientSize(int Width, int Height) {
    RECT Frame{0, 0, Scale(Width), Scale(Height)};
    ::AdjustWindowRectEx(&Frame, static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_EXSTYLE)));
    ::SetWindowPos(FWindow, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Form::SetFont(const TFont& Font) {
    HFONT Old = FFont;
    FFont = ::CreateFontW(-Scale(Font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, Wide(Font.Name));
    ::SendMessageW(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    for (HWND Child = ::GetWindow(FWindow, GW_CHILD); Child != nullptr;
         Child = ::GetWindow(Child, GW_HWNDNEXT)) {
        ::SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
        if (auto* Peer = dynamic_cast<TWin32FontFollower*>(ControlOf(Child))) {
            Peer->FontChanged();
        }
    }
    if (Old != nullptr) {
        ::DeleteObject(Old);
    }
}

void TWin32Form::Show() {
    ::ShowWindow(FWindow, SW_SHOWNORMAL);
    ::UpdateWindow(FWindow);
    ::SetForegroundWindow(FWindow);
    if (::GetFocus() == nullptr || ::GetAncestor(::GetFocus(), GA_ROOT) != FWindow) {
        FocusSavedControl();
    }
}

bool TWin32Form::Showing() const {
    return ::IsWindowVisible(FWindow) != FALSE;
}

UINT TWin32Form::NextControlId() {
    return FNextId++;
}

void TWin32Form::FocusWhenActive(HWND Control) {
    FSavedFocus = Control;
    if (::GetActiveWindow() == FWindow) {
        ::SetFocus(Control);
    }
}

void TWin32Form::FocusSavedControl() {
    HWND Target = FSavedFocus;
    if (Target == nullptr || !::IsWindow(Target) || !::IsWindowEnabled(Target) ||
        !::IsWindowVisible(Target)) {
        Target = ::GetNextDlgTabItem(FWindow, nullptr, FALSE);
    }
    if (Target != nullptr) {
        ::SetFocus(Target);
    }
}

LRESULT TWin32Form::Handle(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_COMMAND:
        if (TWin32Control* Control = ControlOf(reinterpret_cast<HWND>(LParam))) {
            Control->Command(HIWORD(WParam));
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        if (const TWin32Control* Control = ControlOf(reinterpret_cast<HWND>(LParam));
            Control != nullptr && Control->FaceColor) {
            auto* Context = reinterpret_cast<HDC>(WParam);
            ::SetBkColor(Context, ::GetSysColor(COLOR_BTNFACE));
            ::SetTextColor(Context, ::GetSysColor(::IsWindowEnabled(reinterpret_cast<HWND>(LParam))
                                                      ? COLOR_WINDOWTEXT
                                                      : COLOR_GRAYTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(WParam) == WA_INACTIVE) {
            // The control that had the focus gets it back when the window is active again.
            if (HWND Focus = ::GetFocus(); Focus != nullptr && ::IsChild(FWindow, Focus)) {
                FSavedFocus = Focus;
                // A combo box's edit field: keep the box, which gives the field the focus.
                if (HWND Parent = ::GetParent(Focus); Parent != FWindow) {
                    FSavedFocus = Parent;
                }
            }
            return 0;
        }
        FocusSavedControl();
        return 0;
    case WM_CLOSE:
        ::ShowWindow(FWindow, SW_HIDE);
        if (Application.MainForm() == &FForm) {
            ::PostQuitMessage(0);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (WParam != FALSE) {
            SessionEnding();
        }
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(FWindow, Message, WParam, LParam);
}

namespace {

LRESULT CALLBACK FormProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        auto* Form =
            static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        ::SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
        Form->FWindow = Window;
    }
    auto* Form = reinterpret_cast<TWin32Form*>(::GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (Form == nullptr || Message == WM_NCDESTROY) {
        if (Message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        }
        return ::DefWindowProcW(Window, Message, WParam, LParam);
    }
    return Guarded([&] { return Form->Handle(Message, WParam, LParam); }, 0);
}

} // namespace

} // namespace Win32Backend

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
    return std::make_unique<Win32Backend::TWin32Form>(Form);
}

HWND Win32Window(const TForm* Form) {
    return static_cast<const Win32Backend::TWin32Form&>(Form->Peer()).FWindow;
}
