#include "platform/gui/boxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/detail/wait.h"
#include "platform/gui/events.h"

namespace platform::gui {

namespace {

std::atomic<int> gBoxesShown{0};

// The boxes and file dialogs open now, oldest first (window thread only). The newest one takes
// the program's input: the program thread that waits for it expects its answer before anything
// else happens in its windows.
QList<QPointer<QWidget>>& openBoxes() {
  static QList<QPointer<QWidget>> boxes;
  return boxes;
}

void opened(QWidget* box) {
  openBoxes().append(box);
  QObject::connect(box, &QObject::destroyed, [] { openBoxes().removeAll(QPointer<QWidget>()); });
}

QWidget* newestOpenBox() {
  auto& boxes = openBoxes();
  for (auto it = boxes.crbegin(); it != boxes.crend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return nullptr;
}

// The answer a program thread waits for.
struct Answer {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  int code = 0;
  std::string hostPath;
  QPointer<QWidget> window;

  void give(int c, std::string path = {}) {
    {
      std::lock_guard lock(mutex);
      if (done) return;
      done = true;
      code = c;
      hostPath = std::move(path);
    }
    cv.notify_all();
  }
};

QWidget* ownerWindow(const Control::Ref& owner) {
  if (!owner || !owner->impl().widget) return nullptr;
  return owner->impl().widget->window();
}

// Shows the window that show() makes on the window thread and waits for its answer. On the
// window thread itself (no program thread to block) a local loop waits.
//
// While it waits, the close button of the program's windows still counts: the box takes every
// other input, but closing a window is the operator's way out, so the window's close handler
// runs here, on the waiting thread (XQUIT ends the run from inside the box; a handler that
// refuses leaves the box waiting).
void waitFor(const std::shared_ptr<Answer>& answer, const std::function<void()>& show) {
  if (detail::onGuiThread()) {
    show();
    while (!answer->done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return;
  }
  detail::runOnGui(show);
  eventsInHandWait();
  try {
    for (;;) {
      {
        std::unique_lock lock(answer->mutex);
        if (answer->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return answer->done; })) return;
      }
      if (platform::thread::stopping() && !platform::thread::currentName().empty())
        throw platform::thread::ThreadStop{};
      if (auto close = threadQueue()->takeFirst(ev::kClose)) handleEvent(*close);
    }
  } catch (...) {
    // The program is ending: the window goes with the thread that waited for it.
    QPointer<QWidget> w = answer->window;
    detail::postToGui([w] {
      if (w) w->deleteLater();
    });
    throw;
  }
}

// A box without a title of its own shows the main window's, not the toolkit's fallback (the
// program file's name).
QString boxTitle(const std::string& title) {
  if (!title.empty()) return detail::qs(title);
  if (Control::Ref main = appWindow(); main && !main->impl().caption.empty())
    return detail::qs(main->impl().caption);
  return QStringLiteral(" ");
}

struct ButtonDef {
  const char* caption;
  int answer;
  QMessageBox::ButtonRole role;
};

int showBox(const std::string& text, const std::string& title, QMessageBox::Icon icon,
            const std::vector<ButtonDef>& buttons, int defaultAnswer, int escapeAnswer,
            const Control::Ref& owner) {
  auto answer = std::make_shared<Answer>();
  waitFor(answer, [&] {
    auto* box = new QMessageBox(ownerWindow(owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(boxTitle(title));
    box->setTextFormat(Qt::PlainText);
    box->setText(detail::qs(text));
    box->setIcon(icon);
    // Not the toolkit's modality: it would also swallow the close buttons of the program's
    // windows, which must still reach their handlers (see waitFor and inputBlockedByBox).
    box->setWindowModality(Qt::NonModal);
    for (const auto& def : buttons) {
      QPushButton* b = box->addButton(detail::qs(def.caption), def.role);
      b->setProperty("zovAnswer", def.answer);
      if (def.answer == defaultAnswer) box->setDefaultButton(b);
      if (def.answer == escapeAnswer) box->setEscapeButton(b);
    }
    QObject::connect(box, &QMessageBox::finished, box, [answer, box, escapeAnswer] {
      QAbstractButton* clicked = box->clickedButton();
      answer->give(clicked != nullptr ? clicked->property("zovAnswer").toInt() : escapeAnswer);
    });
    answer->window = box;
    ++gBoxesShown;
    opened(box);
    box->show();
    box->raise();
    box->activateWindow();
  });
  return answer->code;
}

// A pattern that finds names without regard to case, as on Windows: "ini.*" -> "[iI][nN][iI].*".
QString caselessPattern(const std::string& pattern) {
  QString out;
  for (QChar ch : detail::qs(pattern)) {
    if (ch.isLetter() && ch.toLower() != ch.toUpper())
      out += QStringLiteral("[") + ch.toLower() + ch.toUpper() + QStringLiteral("]");
    else
      out += ch;
  }
  return out;
}

// The host path that a typed name means when names are found without regard to case, as
// everywhere else on the program's drives ("INI.DBF" is the file ini.dbf); the typed path
// itself when it exists as typed or nothing matches.
QString caselessPath(const QString& dir, const QString& typed) {
  const QString asTyped = QDir(dir).filePath(typed);
  if (QFileInfo::exists(asTyped)) return asTyped;
  QString path =
      QFileInfo(asTyped).isAbsolute() && typed.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : dir;
  for (const QString& part : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    QString next = QDir(path).filePath(part);
    if (!QFileInfo::exists(next)) {
      const QStringList entries =
          QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
      auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
        return entry.compare(part, Qt::CaseInsensitive) == 0;
      });
      if (match == entries.end()) return asTyped;
      next = QDir(path).filePath(*match);
    }
    path = next;
  }
  return path;
}

// The file list's size, type and date columns as the program's German windows show them
// ("1.234 KB", "DBF-Datei", "13.12.2026 08:12"), whatever language the host runs in: the
// toolkit's model writes them in the host's language, in binary units and with the host's
// names of file types.
class GermanFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == 3) return info.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    if (index.column() == 2) return typeName(info);
    if (info.isDir()) return QString();
    return kilobytes(info.size());
  }

  // "Dateiordner", "DBF-Datei" for gast.dbf, "Datei" for a name without an extension.
  static QString typeName(const QFileInfo& info) {
    if (info.isDir()) return QStringLiteral("Dateiordner");
    const QString extension = info.suffix().toUpper();
    return extension.isEmpty() ? QStringLiteral("Datei") : extension + QStringLiteral("-Datei");
  }

  // Whole kilobytes, rounded up and grouped by points: 1 for 1 byte, 1.234 for 1,263,616.
  static QString kilobytes(qint64 bytes) {
    QString digits = QString::number((bytes + 1023) / 1024);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
    return digits + QStringLiteral(" KB");
  }
};

// The toolkit's file dialog, taking a typed name without regard to case: the toolkit's own
// check finds only the exact name, so its "Open" button stays usable for a name that matches
// without regard to case, and accepting puts the real name in place of the typed one.
class CaselessFileDialog : public QFileDialog {
 public:
  CaselessFileDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {
    setOption(QFileDialog::DontUseNativeDialog);
    // The filter shows the pattern the program proposed ("ini.*"), not the form that finds
    // names without regard to case.
    setOption(QFileDialog::HideNameFilterDetails);
    setProxyModel(new GermanFileColumns(this));
    // After the toolkit's own reaction to the typed text, which was connected first.
    if (QLineEdit* name = nameField())
      QObject::connect(name, &QLineEdit::textChanged, this, [this] { allowCaselessName(); });
  }

  void accept() override {
    if (QLineEdit* name = nameField()) {
      if (auto found = caselessMatch(name->text())) name->setText(*found);
    }
    QFileDialog::accept();
  }

 private:
  QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

  // The existing file a typed name means when it is not there as typed.
  std::optional<QString> caselessMatch(const QString& text) const {
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed.contains(QLatin1Char('"')) || typed.contains(QLatin1Char('*')) ||
        typed.contains(QLatin1Char('?')))
      return std::nullopt;
    const QString dir = directory().absolutePath();
    const QString found = caselessPath(dir, typed);
    if (found == QDir(dir).filePath(typed) || !QFileInfo(found).isFile()) return std::nullopt;
    return found;
  }

  void allowCaselessName() {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    QLineEdit* name = nameField();
    if (open != nullptr && name != nullptr && !open->isEnabled() && caselessMatch(name->text()))
      open->setEnabled(true);
  }
};

}  // namespace

namespace detail {
int boxesShown() {
  return gBoxesShown.load();
}

bool inputBlockedByBox(QWidget* target) {
  QWidget* box = newestOpenBox();
  if (box == nullptr || target == nullptr) return false;
  // Pop-ups (a completer's list, a drop-down) live only while their opener has the input.
  if (target->window()->windowType() == Qt::Popup) return false;
  // The box itself, and what belongs to it (the file dialog's own boxes).
  for (QWidget* w = target; w != nullptr; w = w->parentWidget())
    if (w == box) return false;
  return true;
}

bool isBox(QWidget* window) {
  for (const auto& box : openBoxes())
    if (box && box == window) return true;
  return false;
}

void bringBoxToFront() {
  if (QWidget* box = newestOpenBox()) {
    box->raise();
    box->activateWindow();
  }
}
}  // namespace detail

void messageBox(const std::string& text, const std::string& title, const core::Value& owner) {
  showBox(text, title, QMessageBox::NoIcon, {{"OK", 1, QMessageBox::AcceptRole}}, 1, 1, asControl(owner));
}

int confirmBox(const std::string& text, const std::string& title, bool withCancel, const core::Value& owner,
               int defaultAnswer) {
  std::vector<ButtonDef> buttons{{"Ja", kYes, QMessageBox::YesRole}, {"Nein", kNo, QMessageBox::NoRole}};
  if (withCancel) buttons.push_back({"Abbrechen", kCancel, QMessageBox::RejectRole});
  return showBox(text, title, QMessageBox::Question, buttons, defaultAnswer, withCancel ? kCancel : kNo,
                 asControl(owner));
}

std::string FileDialog::open(const std::string& proposedName, bool centred) {
  std::string startDir;
  if (auto host = platform::fs::toHost(platform::fs::currentDir())) startDir = host->string();
  auto answer = std::make_shared<Answer>();
  waitFor(answer, [&] {
    Control::Ref ownerControl = impl().owner.lock();
    auto* dlg = new CaselessFileDialog(ownerWindow(ownerControl), detail::qs(impl().caption));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::NonModal);  // as the boxes: modal by our own input rule
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    if (!startDir.empty()) dlg->setDirectory(QString::fromStdString(startDir));
    if (proposedName.find_first_of("*?") != std::string::npos) {
      dlg->setNameFilters({detail::qs(proposedName) + QStringLiteral(" (") + caselessPattern(proposedName) +
                               QStringLiteral(")"),
                           QStringLiteral("* (*)")});
      // The proposed name stands in the name field, as the operator is told to look for it.
      if (QLineEdit* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(detail::qs(proposedName));
    } else if (!proposedName.empty()) {
      dlg->selectFile(detail::qs(proposedName));
    }
    QObject::connect(dlg, &QFileDialog::finished, dlg, [answer, dlg](int result) {
      const QStringList chosen = dlg->selectedFiles();
      if (result == QDialog::Accepted && !chosen.isEmpty())
        answer->give(1, chosen.first().toStdString());
      else
        answer->give(0);
    });
    answer->window = dlg;
    if (centred && !ownerControl) {
      dlg->adjustSize();
      if (QScreen* s = QGuiApplication::primaryScreen())
        dlg->move(s->geometry().center() - dlg->rect().center());
    }
    opened(dlg);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
  });
  if (answer->code != 1) return "";
  return platform::fs::fromHost(std::filesystem::path(answer->hostPath)).value_or("");
}

std::string fileOpenDialog(const std::string& title, const std::string& proposedName,
                           const core::Value& owner) {
  auto dlg = FileDialog::make(nullptr, asControl(owner));
  dlg->setCaption(title);
  return dlg->open(proposedName, true);
}

core::Value focusWindow() {
  Control::Ref c = focusedControl();
  return c ? core::Value(c) : core::Value();
}

}  // namespace platform::gui
