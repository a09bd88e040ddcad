#pragma once
// A line edit that turns what is typed into rounded chips. Tokens are stored
// lower-cased, without a leading dot, each once; text() joins them with "π",
// the separator the preference store's token text uses.
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QScrollArea;

namespace preferences {

class TokenChip;

class TokenField : public QWidget {
  Q_OBJECT
 public:
  explicit TokenField(QWidget* parent = nullptr);

  static inline const QString kSeparator = QStringLiteral("π");

  void setTokens(const QStringList& tokens);
  QStringList tokens() const { return tokens_; }
  // The tokens joined with "π", and the reverse.
  QString text() const { return tokens_.join(kSeparator); }
  void setText(const QString& text) { setTokens(text.split(kSeparator)); }

  QLineEdit* editor() const { return editor_; }
  // Turns the text being typed into tokens.
  void commitEditor();
  void removeToken(int index);
  QList<TokenChip*> chips() const;

  // Lower-cased, trimmed, without leading dots; empty when nothing is left.
  static QString normalized(const QString& token);

 signals:
  void tokensChanged();
  void editingFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildChips();
  void layoutChips();

  QStringList tokens_;
  QList<TokenChip*> chips_;
  QScrollArea* scroll_ = nullptr;
  QWidget* canvas_ = nullptr;
  QLineEdit* editor_ = nullptr;
};

class TokenChip : public QWidget {
  Q_OBJECT
 public:
  TokenChip(const QString& text, QWidget* parent);
  QString text() const { return text_; }
  QSize sizeHint() const override;
  QRect closeRect() const;

 signals:
  void removeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString text_;
};

}  // namespace preferences
