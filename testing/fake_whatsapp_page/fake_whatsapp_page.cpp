#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"

#include <QFile>
#include <mutex>

static void initFakeWhatsappPage() {
  Q_INIT_RESOURCE(fake_whatsapp_page);
}

namespace lumra::testing {
namespace {

std::string resource(const char* name) {
  QFile file(QStringLiteral(":/fake_whatsapp_page/") + QLatin1String(name));
  file.open(QIODevice::ReadOnly);
  return file.readAll().toStdString();
}

}  // namespace

FakeWhatsappPage::FakeWhatsappPage() {
  static std::once_flag once;
  std::call_once(once, initFakeWhatsappPage);
  const auto page = resource("index.html");
  const auto script = resource("fake_whatsapp.js");
  _server.routes().Get("/", [page](const httplib::Request&, httplib::Response& response) {
    response.set_content(page, "text/html; charset=utf-8");
  });
  _server.routes().Get("/fake_whatsapp.js", [script, hold = _hold](const httplib::Request&,
                                                                   httplib::Response& response) {
    std::unique_lock lock(hold->mutex);
    hold->released.wait(lock, [&] { return !hold->held; });
    response.set_content(script, "text/javascript; charset=utf-8");
  });
  _server.start();
}

FakeWhatsappPage::~FakeWhatsappPage() {
  // The server stops only once every request has been answered.
  releaseScript();
}

void FakeWhatsappPage::holdScript() {
  std::lock_guard lock(_hold->mutex);
  _hold->held = true;
}

void FakeWhatsappPage::releaseScript() {
  {
    std::lock_guard lock(_hold->mutex);
    _hold->held = false;
  }
  _hold->released.notify_all();
}

QUrl FakeWhatsappPage::url(const QString& query) const {
  auto url = _server.url(QStringLiteral("/"));
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

}  // namespace lumra::testing
