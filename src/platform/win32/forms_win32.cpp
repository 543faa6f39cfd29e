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
#include <utility>
#include <vector>

namespace Win32Backend {

namespace {

// Key of the window property that ties a control's handle to its peer: Bind stores the pointer
// under it, ControlOf reads it back and Unbind removes it, so all three must use the same string.
constexpr wchar_t PeerProperty[] = L"KvotariumPeer";

// Declared ahead of its body because FormClass needs its address to register the window class.
LRESULT CALLBACK FormProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

// The accessibility service is a COM object in oleacc, and COM with it (ole32, combase, rpcrt4,
// oleaut32) costs the start-up several milliseconds under Wine. So the controls' names and
// descriptions wait here until the first form has been shown; ole32 is loaded then, not by
// the loader.
struct TAnnotation {
    HWND Window;
    std::u16string Name;
    std::u16string Description;
};

// Started separates two phases: before it Annotate queues into Pending, after it texts go straight
// to Services. Started with a null Services means the attempt was made and failed, and later texts
// are dropped.
struct TAccessibility {
    std::vector<TAnnotation> Pending;
    bool Started = false;
    bool ComStarted = false;
    IAccPropServices* Services = nullptr;
};

TAccessibility& Accessibility() {
    static TAccessibility State;
    return State;
}

} // namespace

// Taking TWin32Control* rather than void* matters: the property holds a bare pointer, and
// ControlOf casts it back to exactly this type, so a derived peer must be converted before it is
// stored.
void Bind(HWND Window, TWin32Control* Control) {
    ::SetPropW(Window, PeerProperty, Control);
}

// Call it while the handle is still valid, since the property can only be removed from a living
// window.
void Unbind(HWND Window) {
    ::RemovePropW(Window, PeerProperty);
    // A window whose peer is gone takes no annotation any more: its handle may be reused.
    std::erase_if(Accessibility().Pending,
                  [Window](const TAnnotation& Waiting) { return Waiting.Window == Window; });
}

// Null is an ordinary answer: for a null handle, as with a WM_COMMAND from a menu, and for a
// window that was never bound. Callers test for it.
TWin32Control* ControlOf(HWND Window) {
    return Window == nullptr ? nullptr
                             : static_cast<TWin32Control*>(::GetPropW(Window, PeerProperty));
}

HINSTANCE Instance() {
    return ::GetModuleHandleW(nullptr);
}

// The class is registered once, on the first call, and is then named by its atom: the atom sits in
// the low word of the pointer and the rest is zero. If registration fails the atom is 0, so
// CreateWindowExW gets a null class name, fails, and the form's constructor throws.
const wchar_t* FormClass() {
    static const ATOM Class = [] {
        WNDCLASSEXW Description{};
        Description.cbSize = sizeof Description;
        Description.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        Description.lpfnWndProc = FormProcedure;
        Description.hInstance = Instance();
        Description.hIcon = ::LoadIconW(Instance(), L"MAINICON");
        Description.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // A system colour given in place of a brush has to be its index plus one, so that index 0
        // differs from no brush.
        Description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Description.lpszClassName = FormClassName;
        return ::RegisterClassExW(&Description);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(Class));
}

// Turns design pixels at 96 dpi into screen pixels. The resolution is read once and kept for the
// life of the process. MulDiv rounds to the nearest: at 144 dpi, 10 gives 15 and 5 gives 8 (from
// 7.5).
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

// The length excludes the terminating null, which GetWindowTextW also writes, hence one unit more:
// a text of 4 units takes a buffer of 5 and is cut back to the 4 copied. The reported length may
// exceed the real one, so the final size follows Copied; empty text or failure gives an empty
// string.
std::u16string WindowText(HWND Window) {
    const int Length = ::GetWindowTextLengthW(Window);
    std::u16string Text(static_cast<std::size_t>(Length) + 1, u'\0');
    const int Copied =
        ::GetWindowTextW(Window, reinterpret_cast<wchar_t*>(Text.data()), Length + 1);
    Text.resize(static_cast<std::size_t>(Copied > 0 ? Copied : 0));
    return Text;
}

namespace {

// ole32's entry points, from the system folder only.
struct TOle32 {
    decltype(&::CoInitializeEx) Initialize = nullptr;
    decltype(&::CoUninitialize) Uninitialize = nullptr;
    decltype(&::CoCreateInstance) CreateInstance = nullptr;
};

template <class TFunction> TFunction Entry(HMODULE Module, const char* Name) {
    // Through void*: FARPROC is no function type of ours, and the compiler warns of the cast.
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(::GetProcAddress(Module, Name)));
}

// Loads the library on the first call and never frees it, so the pointers stay valid until the
// process ends. On any failure they stay null, and each caller tests the one it needs.
const TOle32& Ole32() {
    static const TOle32 Functions = [] {
        TOle32 Found;
        // By its full path, so that no ole32.dll beside the program or in the working folder
        // is taken instead.
        std::wstring Path(MAX_PATH, L'\0');
        const UINT Length = ::GetSystemDirectoryW(Path.data(), MAX_PATH);
        // On success the result is the length without the null; when the buffer is too small it is
        // the size required. A value of MAX_PATH or more therefore means that Path holds no usable
        // text.
        if (Length == 0 || Length >= MAX_PATH) {
            return Found;
        }
        Path.resize(Length);
        Path += L"\\ole32.dll";
        if (HMODULE Module = ::LoadLibraryW(Path.c_str())) {
            Found.Initialize = Entry<decltype(Found.Initialize)>(Module, "CoInitializeEx");
            Found.Uninitialize = Entry<decltype(Found.Uninitialize)>(Module, "CoUninitialize");
            Found.CreateInstance =
                Entry<decltype(Found.CreateInstance)>(Module, "CoCreateInstance");
        }
        return Found;
    }();
    return Functions;
}

// COM must already be initialised on this thread; StartAccessibility does that just before it
// calls the maker. The caller owns the one reference returned, which StopAccessibility releases.
IAccPropServices* MadeByCom() {
    void* Made = nullptr;
    if (Ole32().CreateInstance == nullptr ||
        FAILED(Ole32().CreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, &Made))) {
        return nullptr;
    }
    return static_cast<IAccPropServices*>(Made);
}

// A reference to the one stored maker, so that SetAccessibilityServiceMaker can replace it in
// place.
TAccessibilityServiceMaker& ServiceMaker() {
    static TAccessibilityServiceMaker Maker = MadeByCom;
    return Maker;
}

// CHILDID_SELF with OBJID_CLIENT addresses the control itself, not an item inside it. The results
// are ignored: a control whose text can't be set still works.
void Apply(IAccPropServices* Services, const TAnnotation& Text) {
    Services->SetHwndPropStr(Text.Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, Wide(Text.Name));
    Services->SetHwndPropStr(Text.Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_DESCRIPTION, Wide(Text.Description));
}

} // namespace

void Annotate(HWND Window, const std::u16string& Name, const std::u16string& Description) {
    TAccessibility& State = Accessibility();
    if (State.Started) {
        if (State.Services != nullptr) {
            Apply(State.Services, {Window, Name, Description});
        }
        return;
    }
    // One entry per window: a second call before the start overwrites the first, so only the
    // latest texts are applied.
    for (TAnnotation& Waiting : State.Pending) {
        if (Waiting.Window == Window) {
            Waiting.Name = Name;
            Waiting.Description = Description;
            return;
        }
    }
    State.Pending.push_back({Window, Name, Description});
}

void StartAccessibility() {
    TAccessibility& State = Accessibility();
    if (State.Started) {
        return;
    }
    // Set before anything that can fail, so the start is tried once and not again at every Show.
    // StopAccessibility resets it.
    State.Started = true;
    std::vector<TAnnotation> Waiting = std::move(State.Pending);
    State.Pending.clear();
    // A failed initialisation doesn't end the start: the maker is still asked, and ComStarted
    // stays false so that StopAccessibility won't undo an initialisation that never took place.
    // S_FALSE, for a thread already initialised, counts as success and needs its own
    // CoUninitialize.
    if (Ole32().Initialize != nullptr) {
        // The clipboard and the common dialogs want a single-threaded apartment too.
        State.ComStarted = SUCCEEDED(Ole32().Initialize(nullptr, COINIT_APARTMENTTHREADED));
    }
    // Where the system has no such service, the controls simply go without names.
    State.Services = ServiceMaker()();
    if (State.Services == nullptr) {
        return;
    }
    for (const TAnnotation& Text : Waiting) {
        Apply(State.Services, Text);
    }
}

// The service is released before COM is shut down, because its code may be unloaded with COM. The
// reset also drops queued texts and clears Started, so the next Show starts afresh.
void StopAccessibility() {
    TAccessibility& State = Accessibility();
    if (State.Services != nullptr) {
        State.Services->Release();
        State.Services = nullptr;
    }
    if (State.ComStarted && Ole32().Uninitialize != nullptr) {
        Ole32().Uninitialize();
    }
    State = {};
}

// ---------------------------------------------------------------------------------------------

TWin32Form::TWin32Form(TForm& Form) : FForm(Form) {
    // The last argument carries this object to FormProcedure, which picks it up in WM_NCCREATE.
    // Messages thus reach Handle before this call returns, and before the constructor has
    // finished.
    FWindow = ::CreateWindowExW(WS_EX_CONTROLPARENT, FormClass(), L"",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), this);
    if (FWindow == nullptr) {
        throw EOutOfResources(u"Error creating window");
    }
}

// The window goes first, since its children still use the font until they are destroyed with it.
TWin32Form::~TWin32Form() {
    ::DestroyWindow(FWindow);
    if (FFont != nullptr) {
        ::DeleteObject(FFont);
    }
}

void TWin32Form::SetCaption(const std::u16string& Caption) {
    ::SetWindowTextW(FWindow, Wide(Caption));
}

// The size is that of the client area, in design pixels. AdjustWindowRectEx grows the rectangle
// outwards, so left and top turn negative: 300 by 200 with borders of 8 and a top of 31 becomes
// -8, -31, 308, 208, a window of 316 by 239.
void TWin32Form::SetClientSize(int Width, int Height) {
    RECT Frame{0, 0, Scale(Width), Scale(Height)};
    ::AdjustWindowRectEx(&Frame, static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(FWindow, GWL_EXSTYLE)));
    ::SetWindowPos(FWindow, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Form::SetFont(const TFont& Font) {
    HFONT Old = FFont;
    // A negative height asks for the height of the characters themselves, without the internal
    // leading of the line.
    FFont = ::CreateFontW(-Scale(Font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, Wide(Font.Name));
    ::SendMessageW(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    // Visits direct children only. A child without a peer still gets the font, as the cast of a
    // null pointer gives null and only the FontChanged call is left out.
    for (HWND Child = ::GetWindow(FWindow, GW_CHILD); Child != nullptr;
         Child = ::GetWindow(Child, GW_HWNDNEXT)) {
        ::SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
        if (auto* Peer = dynamic_cast<TWin32FontFollower*>(ControlOf(Child))) {
            Peer->FontChanged();
        }
    }
    // Deleted last, when the form and its children have all been given the new font.
    if (Old != nullptr) {
        ::DeleteObject(Old);
    }
}

void TWin32Form::Show() {
    ::ShowWindow(FWindow, SW_SHOWNORMAL);
    ::UpdateWindow(FWindow);
    // The controls have their names before the window is activated and a control focused, so
    // that a screen reader's first announcement has them.
    StartAccessibility();
    ::SetForegroundWindow(FWindow);
    // Activation normally sets the focus already, through WM_ACTIVATE. This covers the case where
    // the focus is nowhere or in another top-level window.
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

// The control is remembered in either case; if the form isn't active, WM_ACTIVATE gives it the
// focus later, so no other window loses it now.
void TWin32Form::FocusWhenActive(HWND Control) {
    FSavedFocus = Control;
    if (::GetActiveWindow() == FWindow) {
        ::SetFocus(Control);
    }
}

void TWin32Form::FocusSavedControl() {
    HWND Target = FSavedFocus;
    // The remembered control may have been destroyed, disabled or hidden since. The first tab stop
    // takes its place; if there is none, the focus is left alone.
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
        // The sender is found by its handle, not its control id. The high word is the notification
        // code, whose meaning depends on the kind of control.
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
            // The brush belongs to the system and must not be deleted. Controls without FaceColor
            // fall through to the default colours.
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
        // Not passed on to DefWindowProcW, which would give the focus to the form itself instead
        // of a control.
        FocusSavedControl();
        return 0;
    // Closing only hides the window; it lives until the peer is destroyed, so the form can be
    // shown again. Closing the main form also ends the message loop.
    case WM_CLOSE:
        ::ShowWindow(FWindow, SW_HIDE);
        if (Application.MainForm() == &FForm) {
            ::PostQuitMessage(0);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // False means that the session end was cancelled, and the program runs on.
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
        // Set here because Handle uses FWindow for messages that arrive while CreateWindowExW is
        // still running.
        Form->FWindow = Window;
    }
    auto* Form = reinterpret_cast<TWin32Form*>(::GetWindowLongPtrW(Window, GWLP_USERDATA));
    // Messages sent before WM_NCCREATE find no form and get the default handling. WM_NCDESTROY is
    // the window's last message, so the link to the form is cut there.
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

// Form must not be null, and its peer must be one made by CreateFormPeer, since the cast is
// unchecked.
HWND Win32Window(const TForm* Form) {
    return static_cast<const Win32Backend::TWin32Form&>(Form->Peer()).FWindow;
}

// Stops the running service first, so the new maker is used at the next Show. Texts already
// applied or queued are not carried over. Null restores MadeByCom; the maker replaced is returned,
// so that a caller can put it back.
TAccessibilityServiceMaker SetAccessibilityServiceMaker(TAccessibilityServiceMaker Maker) {
    Win32Backend::StopAccessibility();
    return std::exchange(Win32Backend::ServiceMaker(),
                         Maker != nullptr ? Maker : Win32Backend::MadeByCom);
}
