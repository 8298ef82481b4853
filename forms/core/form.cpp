/*
 * Builds the library's top-level windows on Qt widgets: creation, placement, owner windows, modal
 * running, closing, posted messages and Enter/Esc. Showing has a fixed order: OnCreate runs, then
 * CreateParams settles the owner, then the form is placed, so each step can still influence the
 * next. Qt's events enter through the overridden handlers, which inform the form host and raise
 * the form's own events inside CallSafely. The close box leads to Close, which for a modal form
 * only sets the result; the loop in ShowModal notices it and lets CloseModal decide. The form host
 * must exist, since forms register with it.
 */
#include "forms/core/form.h"

#include <cxxabi.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "forms/core/formhost.h"
#include "forms/core/hooks.h"
#include "forms/core/keys.h"
#include "forms/core/safecall.h"
#include "forms/core/x11hints.h"
#include "forms/graphics/qtext.h"

namespace forms {

namespace {

// Carries a TMessage through Qt's event queue, from PostMessage to TForm::event.
class TMessageEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    // Each registration yields a new number, so it is done once and kept; sender and receiver must
    // compare the same one.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  explicit TMessageEvent(const TMessage& m) : QEvent(EventType()), message(m) {}
  TMessage message;
};

}  // namespace

// The Qt parent stays null even with an owner: the owner only tells the host that the form is
// owned. The owner window comes later, through SetOwnerWindow.
TForm::TForm(TApplication* owner) : TWinControlOf<QWidget>(nullptr), owner_(owner) {
  if (!FormHost()) throw std::logic_error("The application object does not exist");
  setWindowFlag(Qt::Window);
  // Closing must not delete the widget; its lifetime ends through Free or Release.
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetColor(clBtnFace);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  FormHost()->AddForm(this, owner != nullptr);
}

TForm::~TForm() {
  // The host may already be gone when a form is destroyed late.
  if (TFormHost* host = FormHost()) host->RemoveForm(this);
}

void TForm::AfterConstruction() {
  if (created_) return;
  // Set before the handler runs, so an OnCreate that shows the form does not raise OnCreate again.
  created_ = true;
  if (OnCreate) OnCreate(this);
}

// Windows owned by this form are its Qt children, so QWidget's destructor would delete them
// without their OnDestroy; freeing them here first raises it.
void TForm::Free() {
  if (!destroyed_) {
    destroyed_ = true;
    // Forms whose owner window this is go first, as their windows would with Windows.
    if (TFormHost* host = FormHost())
      for (TForm* f : host->AllForms())
        if (f != this && f->ownerWindow_ == this) f->Free();
    if (OnDestroy) OnDestroy(this);
  }
  delete this;
}

void TForm::Release() {
  // The timer fires only once control is back in an event loop, so a handler of this form may call
  // Release and still finish. The guarded pointer turns the call into nothing if the form has been
  // deleted by then.
  QPointer<TForm> self(this);
  QTimer::singleShot(0, [self] {
    if (self) self->Free();
  });
}

std::string TForm::ClassName() const {
  // typeid sees the most derived class only after construction has finished. "forms::TWizardForm"
  // has its last "::" at 5, so the name is taken from position 7: "TWizardForm". If demangling
  // fails, the mangled name is used.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && plain) ? plain : mangled;
  std::free(plain);
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string TForm::Caption() const {
  return FromQString(windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
  setWindowTitle(ToQString(caption));
}

void TForm::SetClientWidth(int w) {
  SetBounds(x(), y(), w, height());
}

void TForm::SetClientHeight(int h) {
  SetBounds(x(), y(), width(), h);
}

void TForm::SetBounds(int left, int top, int w, int h) {
  // The user may not resize these styles, so the size is fixed as well as set.
  if (borderStyle_ == bsDialog || borderStyle_ == bsSingle || borderStyle_ == bsToolWindow)
    setFixedSize(w, h);
  else
    resize(w, h);
  move(left, top);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  ApplyWindowFlags();
  // Whether the size is fixed depends on the style, so the present bounds are applied again.
  SetBounds(x(), y(), width(), height());
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  SetTopmost(style == fsStayOnTop);
}

void TForm::SetTopmost(bool on) {
  if (topmost_ == on) return;
  // Kept apart from the window's flags, because ApplyWindowFlags rebuilds those from nothing and
  // needs it to restore the topmost hint.
  topmost_ = on;
  if (QWindow* w = windowHandle()) {
    // Changing the flag through the widget would hide the window; the platform window
    // changes its stacking band in place.
    w->setFlag(Qt::WindowStaysOnTopHint, on);
    if (on && isVisible()) raise();
  } else {
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
  }
}

void TForm::ApplyWindowFlags() {
  // An owned window is a dialog of its owner: a window manager keeps it above the owner
  // (WM_TRANSIENT_FOR), minimises and restores it with the owner and gives it no task-bar
  // entry of its own, as Windows does with owned windows.
  Qt::WindowFlags f = ownerWindow_ ? Qt::Dialog : Qt::Window;
  switch (borderStyle_) {
    case bsNone:
      f |= Qt::FramelessWindowHint;
      break;
    case bsDialog:
      f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
      break;
    case bsToolWindow:
      // Assigned, not added: a tool window replaces the type chosen above, owned or not.
      f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      break;
    case bsSingle:
    case bsSizeable:
      f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
      break;
  }
  if (topmost_) f |= Qt::WindowStaysOnTopHint;
  // Setting the flags hides a visible widget, so visibility is read first and restored afterwards.
  bool wasVisible = isVisible();
  setWindowFlags(f);
  if (wasVisible) show();
}

TWindowState TForm::WindowState() const {
  // Minimised is tested first because a window can be marked minimised and maximised at once. A
  // hidden form reports the state its next Show will use.
  if (isMinimized()) return wsMinimized;
  if (isMaximized()) return wsMaximized;
  if (!isVisible()) return pendingState_;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  pendingState_ = state;
  // On a hidden form, normal and maximised are only remembered for Show; minimised is passed on to
  // Qt at once.
  if (!isVisible() && state != wsMinimized) return;
  Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) s |= Qt::WindowMinimized;
  if (state == wsMaximized) s |= Qt::WindowMaximized;
  setWindowState(s);
}

void TForm::SetOwnerWindow(TForm* owner) {
  if (owner == ownerWindow_) return;
  ownerWindow_ = owner;
  // Reparenting moves and hides the widget, so geometry and visibility are saved here and put back
  // below.
  QRect g = geometry();
  bool wasVisible = isVisible();
  // The Qt parent becomes the window's transient parent; the window type follows the owner.
  setParent(owner, windowFlags());
  ApplyWindowFlags();
  setGeometry(g);
  if (wasVisible) show();
}

void TForm::CreateParams(TCreateParams& params) {
  params.WndParent = ownerWindow_;
}

// Runs its body once: CreateParams has its say before the first show and is not asked again by
// later shows.
void TForm::HandleNeeded() {
  if (handleAllocated_) return;
  TCreateParams params;
  CreateParams(params);
  SetOwnerWindow(params.WndParent);
  // Needed even after SetOwnerWindow, which returns early when the owner has not changed.
  ApplyWindowFlags();
  handleAllocated_ = true;
}

void TForm::SetVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

void TForm::PlaceOnFirstShow() {
  if (placed_) return;
  placed_ = true;
  QRect area;
  // Positions not handled here leave the area invalid, and the form stays where it is.
  if (position_ == poScreenCenter) {
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->geometry();
  } else if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
    // Without an owner window, centring on the owner falls back to the main form.
    TForm* around =
        position_ == poOwnerFormCenter && ownerWindow_ ? ownerWindow_ : FormHost()->MainForm();
    if (around && around != this) area = around->frameGeometry();
  }
  if (area.isValid()) {
    QRect frame = frameGeometry();
    // On a 1920 x 1080 screen at the origin the centre is (959, 539), so a 400 x 300 frame goes to
    // (759, 389). A 2000 wide frame would give -41 and is held at 0, which keeps its left edge
    // reachable.
    move(std::max(0, area.center().x() - frame.width() / 2),
         std::max(0, area.center().y() - frame.height() / 2));
  }
}

void TForm::Show() {
  hiddenWithOwner_ = false;
  AfterConstruction();
  HandleNeeded();
  PlaceOnFirstShow();
  // The pending state is not reset, so every Show applies the last one set.
  if (pendingState_ == wsMaximized)
    showMaximized();
  else if (pendingState_ == wsMinimized)
    showMinimized();
  else
    ShowNotMinimized();
  raise();
  activateWindow();
}

void TForm::ShowNotMinimized() {
  // A window manager minimises an owned window together with its owner; shown again while
  // still marked minimised, it would be mapped iconic and take its owner down with it.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  if (ownerWindow_) SetSkipTaskbar(*this);  // the owner's entry stands for it
  show();
}

void TForm::Hide() {
  // Hidden by the program: it stays hidden when its owner comes back.
  hiddenWithOwner_ = false;
  hide();
}

void TForm::BringToFront() {
  if (!isVisible()) return;
  raise();
  activateWindow();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Close() {
  // The result only wakes the modal loop; OnCloseQuery and OnClose are then asked by CloseModal,
  // not here.
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  bool main = FormHost()->MainForm() == this;
  // For the main form any action except caNone ends the application; for other forms the default
  // merely hides.
  TCloseAction action = main ? caFree : caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (main) {
    // Closing the main form ends the message loop; the form goes with the application.
    Hide();
    FormHost()->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Hide();
      // Close may be running inside one of this form's own events, so freeing is deferred.
      Release();
      break;
    case caNone:
      break;
  }
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (modal_ && result != mrNone)
    if (auto* d = QCoreApplication::eventDispatcher()) d->wakeUp();
}

bool TForm::CloseModal() {
  if (!CloseQuery()) {
    // A refused close clears the result, or the modal loop would ask again at once without end.
    modalResult_ = mrNone;
    return false;
  }
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) {
    modalResult_ = mrNone;
    return false;
  }
  // Deferred, so that ShowModal can still read the result and hide the form.
  if (action == caFree) Release();
  return true;
}

int TForm::ShowModal() {
  if (modal_ || isVisible()) throw std::logic_error("Cannot make a visible window modal");
  modalResult_ = mrNone;
  modal_ = true;
  setWindowModality(Qt::ApplicationModal);
  // A handler may delete the form while the loop runs; the guarded pointer then ends it, and
  // mrCancel is returned without touching members.
  QPointer<TForm> self(this);
  try {
    Show();
    QEventLoop loop;
    while (self) {
      // Termination ends the modal loop without asking OnCloseQuery or OnClose.
      if (FormHost()->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      if (modalResult_ != mrNone) {
        if (CloseModal()) break;
        continue;
      }
      loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
  } catch (...) {
    if (self) {
      modal_ = false;
      hide();
      setWindowModality(Qt::NonModal);
    }
    throw;
  }
  if (!self) return mrCancel;
  modal_ = false;
  hide();
  // Qt ignores a change of modality while the window is visible, so this follows hide().
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

TWinControl* TForm::ActiveControl() const {
  // The widget with the focus wins; the remembered control answers when there is none or when it
  // is not a control of this library.
  if (QWidget* w = focusWidget())
    if (auto* c = dynamic_cast<TWinControl*>(w)) return c;
  return activeControl_;
}

void TForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  // On a hidden form the control is only remembered; showEvent gives it the focus.
  if (control && isVisible()) control->SetFocus();
}

void TForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler) {
  handlers_[msg] = std::move(handler);
}

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Result starts at 0, which is what the sender gets when no handler is registered.
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TForm::WndProc(TMessage& message) {
  auto it = handlers_.find(message.Msg);
  if (it != handlers_.end() && it->second) it->second(message);
}

TWinControl* TForm::FindButton(bool wantDefault) const {
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* b = dynamic_cast<TWinControl*>(w);
    // isVisibleTo ignores whether the form itself is shown, but leaves out buttons on a hidden
    // panel or page.
    if (!b || !w->isVisibleTo(this) || !w->isEnabled()) continue;
    if (wantDefault ? b->IsDefaultButton() : b->IsCancelButton()) return b;
  }
  return nullptr;
}

std::vector<TControl*> TForm::FindControls(const std::string& name) const {
  std::vector<TControl*> found;
  for (QWidget* w : findChildren<QWidget*>(ToQString(name)))
    if (auto* control = dynamic_cast<TControl*>(w)) found.push_back(control);
  return found;
}

TForm* GetParentForm(const TControl* control) {
  return control ? dynamic_cast<TForm*>(control->Widget()->window()) : nullptr;
}

bool TForm::event(QEvent* e) {
  // The type is known only at run time, so it cannot be a case of the switch below.
  if (e->type() == TMessageEvent::EventType()) {
    TMessage m = static_cast<TMessageEvent*>(e)->message;
    CallSafely([&] { WndProc(m); });
    return true;
  }
  switch (e->type()) {
    case QEvent::WindowActivate:
      FormHost()->NoteActivated(this);
      if (activeControl_ && !focusWidget()) activeControl_->SetFocus();
      CallSafely([&] {
        if (OnActivate) OnActivate(this);
      });
      break;
    case QEvent::WindowDeactivate:
      CallSafely([&] {
        if (OnDeactivate) OnDeactivate(this);
      });
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void TForm::paintEvent(QPaintEvent*) {
  if (!OnPaint) return;
  QPainter painter(this);
  canvas_.SetPainter(&painter);
  // Font, brush and pen are set anew for each paint, so changes made by one OnPaint do not leak
  // into the next.
  canvas_.Font = Font();
  canvas_.Brush = TBrush{Color(), bsSolid};
  canvas_.Pen = TPen{};
  CallSafely([&] { OnPaint(this); });
  // The painter dies with this call; the canvas must not keep a pointer to it.
  canvas_.SetPainter(nullptr);
}

void TForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  CallSafely([&] {
    if (OnResize) OnResize(this);
  });
}

void TForm::closeEvent(QCloseEvent* e) {
  // The close box: the form decides itself (close query, close action).
  e->ignore();
  CallSafely([&] { Close(); });
}

void TForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, not from the program's show or hide, and must
  // not raise OnShow.
  if (e->spontaneous()) return;
  FormHost()->NoteActivated(this);
  NotifyFormVisibility(*this, true);
  CallSafely([&] {
    if (OnShow) OnShow(this);
  });
  // Done after OnShow, which may still choose or enable the active control.
  if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
}

void TForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (e->spontaneous()) return;
  NotifyFormVisibility(*this, false);
  CallSafely([&] {
    if (OnHide) OnHide(this);
  });
}

void TForm::OwnerMinimized(bool minimized) {
  // Windows hides the windows of a minimised owner and shows again exactly those it hid.
  for (TForm* f : FormHost()->AllForms()) {
    if (f->ownerWindow_ != this) continue;
    if (minimized && f->isVisible()) {
      // The mark goes with the plain hide(): the form's own Hide() would clear it, and the window
      // would not come back.
      f->hiddenWithOwner_ = true;
      f->hide();
    } else if (!minimized && f->hiddenWithOwner_) {
      f->hiddenWithOwner_ = false;
      // Unlike Show, this neither places the form again nor raises and activates it.
      f->ShowNotMinimized();
    }
  }
}

void TForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  auto* sc = static_cast<QWindowStateChangeEvent*>(e);
  bool was = sc->oldState() & Qt::WindowMinimized;
  bool now = isMinimized();
  // Only crossing into or out of minimised matters; from normal to maximised both are false and
  // nothing is done.
  if (was == now) return;
  OwnerMinimized(now);
  if (FormHost()->MainForm() == this) FormHost()->NoteMainFormState(now);
}

void TForm::keyPressEvent(QKeyEvent* e) {
  if (DoKeyDown(e)) return;
  bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  bool escape = e->key() == Qt::Key_Escape;
  // Combinations with Alt or Ctrl are not button presses and go on to Qt.
  if ((enter || escape) && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
    TWinControl* button = nullptr;
    if (enter) {
      // Enter presses the focused button, else the default button.
      button = dynamic_cast<TWinControl*>(focusWidget());
      // With the focus in an edit field, or on a disabled button, Enter goes to the default
      // button.
      if (!button || !button->IsButton() || !button->Enabled()) button = FindButton(true);
    } else {
      button = FindButton(false);
    }
    if (button) {
      e->accept();
      CallSafely([&] { button->AutomationClick(); });
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

void PostMessage(TForm* form, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!form) return;
  // The event must be on the heap, because Qt's queue takes ownership and deletes it.
  QCoreApplication::postEvent(form, new TMessageEvent(TMessage{msg, wParam, lParam, 0}));
}

LRESULT SendMessage(TForm* form, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs WndProc directly, outside CallSafely, so a handler's exception reaches the sender. A null
  // form gives 0.
  return form ? form->Perform(msg, wParam, lParam) : 0;
}

}  // namespace forms
