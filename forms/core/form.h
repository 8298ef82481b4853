// TForm: a top-level window of the program with the events, modal showing, owner window,
// Enter/Esc handling and posted window messages that the system's forms rely on.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms/core/control.h"
#include "forms/graphics/canvas.h"
#include "forms/graphics/palette.h"

namespace forms {

class TApplication;
class TForm;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// What a form's window is created with; CreateParams may change it before the window exists.
struct TCreateParams {
  TForm* WndParent = nullptr;  // the owner window
};

class TForm : public TWinControlOf<QWidget> {
 public:
  // A form owned by the application is freed with it (newest first); without an owner the
  // creator frees it. The application object must exist.
  explicit TForm(TApplication* owner);
  ~TForm() override;

  // Runs OnCreate once; called by TApplication::CreateForm and, at the latest, by the first
  // Show or ShowModal (a constructor cannot reach the derived form's handlers).
  void AfterConstruction();
  // Raises OnDestroy, frees the forms whose owner window this form is, then deletes the form.
  void Free();
  // Frees the form once the current event has been handled.
  void Release();

  // The class name of the most derived form ("TWizardForm").
  std::string ClassName() const;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  void SetBounds(int left, int top, int width, int height) override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  // Whether the window is in the topmost band now (message boxes move it out for a while).
  bool Topmost() const { return topmost_; }
  void SetTopmost(bool on);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // The owner window: this form stays above it, is minimised and restored with it.
  TForm* OwnerWindow() const { return ownerWindow_; }
  void SetOwnerWindow(TForm* owner);
  // Fills the creation parameters; derived forms change them (the base fills WndParent).
  virtual void CreateParams(TCreateParams& params);
  // The palette the window realises; none (0) unless a derived form has one.
  virtual HPALETTE GetPalette() const { return 0; }
  bool HandleAllocated() const { return handleAllocated_; }
  void HandleNeeded();

  // Whether the window takes input (Windows' EnableWindow). A disabled window keeps its
  // look; only the user's keys and clicks stop reaching it.
  bool IsWindowEnabled() const { return windowEnabled_; }
  void EnableWindow(bool enabled) { windowEnabled_ = enabled; }

  void SetVisible(bool visible) override;
  void Show();
  void Hide();
  void BringToFront();
  bool Active() const { return isActiveWindow(); }
  // Asks OnCloseQuery, then OnClose; hides, frees or (main form) ends the application.
  void Close();
  bool CloseQuery();
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);

  // The form's controls with this name (code page 936), oldest first.
  std::vector<TControl*> FindControls(const std::string& name) const;

  // The control that has (or gets, when shown) the focus.
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* control);

  // The form's canvas: it draws while OnPaint runs.
  TCanvas& Canvas() { return canvas_; }

  // Window messages: a posted or sent message goes to WndProc, which calls the handler
  // registered for its number.
  void SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler);
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual void WndProc(TMessage& message);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ApplyWindowFlags();
  void PlaceOnFirstShow();
  bool CloseModal();
  TWinControl* FindButton(bool wantDefault) const;
  void OwnerMinimized(bool minimized);
  void ShowNotMinimized();

  TApplication* owner_;
  TForm* ownerWindow_ = nullptr;
  TBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState pendingState_ = wsNormal;
  bool topmost_ = false;
  bool created_ = false;
  bool destroyed_ = false;
  bool handleAllocated_ = false;
  bool placed_ = false;
  bool modal_ = false;
  bool windowEnabled_ = true;
  bool hiddenWithOwner_ = false;
  int modalResult_ = mrNone;
  TWinControl* activeControl_ = nullptr;
  TCanvas canvas_;
  std::map<UINT, std::function<void(TMessage&)>> handlers_;
};

// The form the control lies on (the form itself for a form); null when it lies on none.
TForm* GetParentForm(const TControl* control);

// Posts a window message to the form; it arrives through the message loop. A message to a
// form that is freed before it arrives is dropped.
void PostMessage(TForm* form, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Sends a window message: the form handles it before the call returns.
LRESULT SendMessage(TForm* form, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

}  // namespace forms
