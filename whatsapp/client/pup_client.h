#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "whatsapp/client/cdp/page.h"
#include "whatsapp/client/whatsapp_event.h"

namespace lumra::whatsapp {

// Connects the WhatsApp web page's collections to the program. Lives on the thread that drives
// the page (the WhatsApp worker).
class PupClient {
 public:
  using Report = std::function<void(WhatsappEvent)>;

  // Exposes `name` to the page unless its window already has it: bindings stay with the page
  // across navigations, and a second binding of one name would answer every call twice.
  static QCoro::Task<> exposeIfMissing(std::shared_ptr<cdp::Page> page, QString name,
                                       cdp::Page::ExposedFunction function);

  // Exposes the thirteen event functions, then connects the page's collections to them. Each
  // call is decoded into its event and passed to `report`; a call that does not decode emits
  // nothing and fails in the page.
  static QCoro::Task<> attachEventListeners(std::shared_ptr<cdp::Page> page, Report report);

  // The sign-in's QR texts, except those the page produced before it knew its keys.
  static cdp::Page::ExposedFunction onQrChanged(Report report);
  // Offline delivery progress, each new value once, as a whole number (0 when not one).
  static cdp::Page::ExposedFunction onOfflineProgressUpdate(Report report);
};

}  // namespace lumra::whatsapp
