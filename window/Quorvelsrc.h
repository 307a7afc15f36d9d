// TQuorvel_Form: the program's one window. Its controls, their places, fonts,
// colours, tab order and event bindings come from its design (Quorvelsrc.ui);
// its slots are the handlers those bindings name. Every handler asks the
// exercise model to change, then draws and shows exactly what changed: the
// drawing area and the text strip through their canvases, the entry labels
// and the selectors from the model's entry view.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "exercise/Keypad.h"
#include "exercise/Locus.h"
#include "picture/PlaneDrawing.h"
#include "ui_Quorvelsrc.h"

namespace tanrelo {

class TQuorvel_Form : public QWidget, public Ui_TQuorvel_Form, private TTextStrip {
  Q_OBJECT

 public:
  explicit TQuorvel_Form(QWidget* parent = nullptr);
  ~TQuorvel_Form() override;

  // The one exercise of the run.
  Exercise& Model() { return model_; }
  const Exercise& Model() const { return model_; }

  // Whether the first activation's initialisation has run.
  bool Activated() const { return activated_; }

  // Drawing routines, run by the repaint in their order: each draws through
  // the picture layer on the drawing area's picture (and writes the text
  // strip on the window's canvas), then shows what it drew.
  void ZahyoHeimen_Draw();     // wipes the drawing area, draws border, grid and axes
  void Ten_Dsp(TRealPoint P);  // marks a point of the plane with a dot
  void Zanzo_Dsp();            // marks every remembered hit
  void TenP_Dsp();             // marks P and writes the point box
  void Sen_Dsp();              // locus test: result box, P, path, remembering a hit

  // The speed-button widget of a model button.
  SpeedButton* SpeedButtonOf(Sbn b) const;

 public slots:
  void FormCreate();
  void Syokika();
  void PaintBox1Paint();
  void PaintBox1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void ScrollBar1Scroll(int ScrollCode, int ScrollPos);
  void BtnSyuryoClick();
  void SbnX1ZahyoClick();
  void SbnY1ZahyoClick();
  void SbnX2ZahyoClick();
  void SbnY2ZahyoClick();
  void SbnF1ZahyoClick();
  void SbnF2ZahyoClick();
  void SbnKyoriClick();
  void BtnKyoriWaClick();
  void BtnKyoriSaClick();
  void Btn00Click();
  void Btn01Click();
  void Btn02Click();
  void Btn03Click();
  void Btn04Click();
  void Btn05Click();
  void Btn06Click();
  void Btn07Click();
  void Btn08Click();
  void Btn09Click();
  void BtnMinusClick();
  void BtnKetteiClick();
  void BtnKesuClick();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyDesign();
  void ActivateOnce();
  void ShowEntry();
  // Hands the texts of the text strip, as last written, to assistive
  // technology (nothing visible changes).
  void TellStrip(const QString& point, const QString& result);
  void Key(void (Exercise::*handler)());
  void Digit(int d);
  void Selector(Sbn b);
  TCanvas& WindowCanvas();
  // The drawing, on a picture of the drawing area's current size.
  TPlaneDrawing& Drawing();
  // The text strip as the drawing writes it: the window's canvas.
  void SetFontColor(TColor color) override;
  void TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) override;

  Exercise model_;
  class FormDrawing;
  std::unique_ptr<TPlaneDrawing> drawing_;  // made at the first drawing
  bool activated_ = false;
  QString stripPoint_;   // the point box's text as last written
  QString stripResult_;  // the result box's text as last written
};

}  // namespace tanrelo
