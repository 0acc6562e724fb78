/*
 * Runs the program's message loop around a main form and is the last stop for exceptions that
 * escape event handlers. The constructor publishes the object in the global Application, makes a
 * TScreen only when none exists yet and registers HandleException with the run-time layer; the
 * destructor takes all of this back. Run and Terminate meet in FTerminated, so a Terminate before
 * Run means that nothing is shown.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormInternals.h"
#include "platform/vcl/HintController.h"

#include <iostream>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    Application = this;
    if (!Screen) {
        FScreen = std::make_unique<TScreen>();
        Screen = FScreen.get();
    }
    rtl::SetUnhandledExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
    FHintController = Make<THintController>(*this);
}

TApplication::~TApplication() {
    // Owned components and released forms go first, while Screen, the hint controller and the
    // exception handler still exist for their destructors.
    Destroying();
    DestroyComponents();
    detail::DeleteReleasedForms();
    FHintController.reset();
    rtl::SetUnhandledExceptionHandler(nullptr);
    if (FScreen) {
        FScreen.reset();
        Screen = nullptr;
    }
    Application = nullptr;
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FMainForm)
        FMainForm = nullptr;
}

void TApplication::Run() {
    // An application ended during its start-up (a second instance told to close) shows nothing.
    if (FMainForm && ShowMainForm && !FTerminated)
        FMainForm->Show();
    // The inner loop can also return without Terminate; it is entered again as long as a main form
    // exists.
    while (!FTerminated) {
        rtl::MainLoop::Run();
        if (!FMainForm && !FTerminated)
            break;
    }
}

void TApplication::Terminate() {
    // Set before Quit, because Run tests the flag as soon as the inner loop returns.
    FTerminated = true;
    rtl::MainLoop::Quit();
}

void TApplication::ProcessMessages() {
    rtl::MainLoop::ProcessMessages();
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            Screen->Forms(i)->PaintPending();
}

void TApplication::HandleException(std::exception_ptr error) {
    if (!error)
        return;
    // Rethrowing is the way to sort an exception_ptr by type; EAbort ends here silently, before
    // OnException could see it.
    try {
        std::rethrow_exception(error);
    } catch (const rtl::EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException) {
        try {
            OnException(this, error);
        } catch (...) {
            // A failing error handler must not take the program down with the original error.
        }
        return;
    }
    ShowException(error);
}

void TApplication::ShowException(std::exception_ptr error) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unknown exception" << std::endl;
    }
}

void TApplication::CancelHint() {
    FHintController->CancelHint();
}

TCustomForm* TApplication::ActiveForm() const {
    return Screen ? Screen->ActiveForm() : nullptr;
}

} // namespace vcl
