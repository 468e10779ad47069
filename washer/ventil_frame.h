#pragma once
// The three-way valve of one washer on a pump group of the washer process picture: the
// washer, its valve's state during a dosing (next, dosing, by hand) and its close timers.
#include <QFrame>

class QLabel;

class TVentilFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TVentilFrame(QWidget* parent);

  // The pictures from the pictures folder (a missing one keeps the drawn picture), the
  // washer and its number.
  void Init(int washer);
  int Washer() const { return washer_; }
  // Timer texts, card and output texts, the panel with the output name.
  void SetDisplayOptions(bool timers, bool io, bool names);
  // Valve output 23 and above: a washer without a valve of its own.
  void ShowValve(bool hasValve);

  // Switching on (ImageAv) and off (ImageMan, ImageIngenAv, ImageIngenPaa) by hand.
  void ImageAvClick();
  void ImageManClick();
  void ImageMaskinClick();
  // Also on the two timer texts.
  void MCUChClick();
  void IONavnClick();
  void MaskNrClick();
  void MaskinNavnClick();

  QLabel* MaskinNavn;
  QLabel* ImageAv;
  QLabel* ImageDoser;
  QLabel* ImageNeste;
  QLabel* ImageMan;
  QLabel* ImageMaskin;
  QLabel* ImageIngenAv;
  QLabel* ImageIngenPaa;
  QLabel* AktStengTid;
  QLabel* StengTid;
  QFrame* Panel4;
  QLabel* MCUCh;
  QLabel* IONr;
  QLabel* IONavn;
  QLabel* MaskNr;

  static constexpr int kWidth = 100;

 private:
  void Arrange();

  int washer_ = 0;
  bool showTimers_ = false, showIo_ = false, showNames_ = false, hasValve_ = true;
};
