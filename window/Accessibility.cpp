/*
 * Gives Qt accessibility interfaces to two kinds of form control: SpeedButton selectors, and
 * QLabels whose dynamic property "entryLabel" is true. Factory picks an interface by the object's
 * type when Qt first asks for one, and InstallAccessibleInterfaces registers Factory with Qt a
 * single time. TellEntryText posts a text update event, so an entry label's change reaches
 * assistive technology along with the text it replaced.
 */
#include "window/Accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "window/SpeedButton.h"

namespace tanrelo {
namespace {

// The dynamic property by which the design marks an entry label.
constexpr char kEntryLabel[] = "entryLabel";

class SelectorInterface final : public QAccessibleWidget {
 public:
  explicit SelectorInterface(SpeedButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // checked and pressed both follow isChecked, so a selector shown down reads as checked and
    // pressed at once.
    s.checkable = true;
    s.checked = s.pressed = Button()->isChecked();
    return s;
  }

  // Named by its accessible name, else by its caption; never by the title
  // of the group box it lies in.
  QString text(QAccessible::Text t) const override {
    // Every text but the name, such as a description, comes from the base class.
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? Button()->text() : name;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) Button()->click();  // nothing for a disabled button
  }

 private:
  // The static_cast holds because the constructor accepts only a SpeedButton.
  SpeedButton* Button() const { return static_cast<SpeedButton*>(widget()); }
};

// The label's text as a text without a caret or a selection.
class EntryLabelInterface final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EntryLabelInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::EditableText) {}

  // Qt asks through interface_cast for the text interface; returning this object as one lets
  // assistive technology read the label through the methods below.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return widget()->accessibleName();
      case QAccessible::Value: return LabelText();
      default: return QAccessibleWidget::text(t);
    }
  }

  // QAccessibleTextInterface. Offsets out of range are clamped; an end
  // below 0 means the end of the text.
  QString text(int start, int end) const override {
    const qsizetype n = LabelText().size();
    const qsizetype from = qBound(qsizetype{0}, qsizetype{start}, n);
    // For the text "123", text(1, -1) gives "23", and text(5, 2) clamps both ends to 3 and gives
    // an empty string.
    const qsizetype to = end < 0 ? n : qBound(from, qsizetype{end}, n);
    return LabelText().mid(from, to - from);
  }
  int characterCount() const override { return static_cast<int>(LabelText().size()); }
  // There is no selection, so it is reported as an empty range at 0.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return QRect(); }
  // -1 tells Qt that no character lies at the point.
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // The whole text is one run with no attributes.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

 private:
  QString LabelText() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<SpeedButton*>(object)) return new SelectorInterface(button);
  auto* label = qobject_cast<QLabel*>(object);
  // A label without the property yields nullptr, so Qt builds its own default interface for it.
  if (label != nullptr && label->property(kEntryLabel).toBool()) return new EntryLabelInterface(label);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // A function-local static is initialised only once, so installFactory runs on the first call
  // alone; the comma expression makes that call yield a bool.
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

void TellEntryText(QLabel* label, const QString& was) {
  // The event reports the text from offset 0, replaced from was to the label's current text.
  QAccessibleTextUpdateEvent changed(label, 0, was, label->text());
  QAccessible::updateAccessibility(&changed);
}

}  // namespace tanrelo
