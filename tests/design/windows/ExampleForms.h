#pragma once
// Two example windows built the way every window of the programs is built:
// - the form class declares its controls (the fields a form resource would fill) and its event
//   handlers, nothing else;
// - its constructor runs the builder inside a reading bracket (vcl::ReadComponent): the builder
//   creates the controls with their owner and parent and sets only designed values, top to bottom
//   like the form resource it stands in for, and binds the handlers;
// - then Loaded runs, the design system's InitializeForm, and the form's OnCreate (FormCreate),
//   in that order, when vcl::Create completes the object;
// - behaviour lives in the handlers.

#include "design/core/Lumo.Forms.h"
#include "platform/vcl/ExtCtrls.h"

namespace example {

// A main window: a content panel with a click target; counts the keys it sees first.
class TExampleMain : public Lumo::FXForm {
public:
    explicit TExampleMain(vcl::TComponent* AOwner) : Lumo::FXForm(AOwner) {
        vcl::ReadComponent(this, [this] { Build(); });
    }

    vcl::TPanel* Content = nullptr;
    vcl::TPanel* Target = nullptr;

    int TargetClicks = 0;
    int KeysSeen = 0;
    bool Created = false;

private:
    void Build() {
        SetName("ExampleMain");
        SetText("Example");
        SetPosition(vcl::poDesigned);
        SetBounds(200, 120, 640, 420);
        SetKeyPreview(true);
        OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };
        OnKeyDown = [this](vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift) {
            FormKeyDown(Sender, Key, Shift);
        };

        Content = vcl::Create<vcl::TPanel>(this);
        Content->SetName("Content");
        Content->SetParent(this);
        Content->SetAlign(vcl::alClient);
        Content->SetBevelOuter(vcl::TBevelCut::bvNone);
        Content->SetParentBackground(true);

        Target = vcl::Create<vcl::TPanel>(this);
        Target->SetName("Target");
        Target->SetParent(Content);
        Target->SetBounds(10, 40, 120, 80);
        Target->SetColor(vcl::clRed);
        Target->SetParentBackground(false);
        Target->OnClick = [this](vcl::TObject* Sender) { TargetClick(Sender); };
    }

    void FormCreate(vcl::TObject*) { Created = true; }
    void TargetClick(vcl::TObject*) { ++TargetClicks; }
    void FormKeyDown(vcl::TObject*, uint16_t&, vcl::TShiftState) { ++KeysSeen; }
};

// A dialog over its owner: counts the keys it sees first; OK closes it.
class TExampleDialog : public Lumo::FXDialogForm {
public:
    explicit TExampleDialog(vcl::TComponent* AOwner) : Lumo::FXDialogForm(AOwner) {
        vcl::ReadComponent(this, [this] { Build(); });
    }

    vcl::TPanel* OkButton = nullptr;
    int KeysSeen = 0;

private:
    void Build() {
        SetName("ExampleDialog");
        SetText("Question");
        SetPosition(vcl::poDesigned);
        SetBounds(0, 0, 360, 200);
        SetBorderStyle(vcl::bsDialog);
        SetKeyPreview(true);
        OnKeyDown = [this](vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift) {
            FormKeyDown(Sender, Key, Shift);
        };

        OkButton = vcl::Create<vcl::TPanel>(this);
        OkButton->SetName("OkButton");
        OkButton->SetParent(this);
        OkButton->SetBounds(250, 150, 100, 40);
        OkButton->SetCaption("OK");
        OkButton->OnClick = [this](vcl::TObject* Sender) { OkButtonClick(Sender); };
    }

    void FormKeyDown(vcl::TObject*, uint16_t&, vcl::TShiftState) { ++KeysSeen; }
    void OkButtonClick(vcl::TObject*) { SetModalResult(vcl::mrOk); }
};

} // namespace example
