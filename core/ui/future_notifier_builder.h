/*
 * Connects a FutureNotifier to a widget tree: each notification calls the builders again and swaps
 * the resulting widgets in. With the single builder, or separate builders without a fade, one
 * content widget is replaced in the layout. With a fade, a CrossFade stays in the layout and
 * receives a new pair of children each time. Both ways of construction end in init, which
 * subscribes and then builds the first content.
 */
#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "core/future_notifier.h"
#include "core/ui/cross_fade.h"

namespace lumra::core::ui {

// Redraws from a FutureNotifier every time it notifies: either through one builder that sees
// data, loading flag and error, or (`separate`) through a builder per state.
template <typename T>
class FutureNotifierBuilder : public QWidget {
 public:
  using Builder =
      std::function<QWidget*(const std::optional<T>& data, bool isLoading, std::exception_ptr)>;
  using DataBuilder = std::function<QWidget*(const T&)>;
  using ErrorBuilder = std::function<QWidget*(std::exception_ptr)>;
  using LoadingBuilder = std::function<QWidget*()>;

  FutureNotifierBuilder(FutureNotifier<T>& notifier, Builder builder, QWidget* parent = nullptr)
      : QWidget(parent), _notifier(notifier), _builder(std::move(builder)) {
    init();
  }

  static FutureNotifierBuilder* separate(FutureNotifier<T>& notifier, DataBuilder data,
                                         ErrorBuilder error, LoadingBuilder loading,
                                         bool withFadeTransition = true,
                                         QWidget* parent = nullptr) {
    // The private constructor does not call init, because init builds at once and needs the
    // builders and the fade to be set already.
    auto* view = new FutureNotifierBuilder(notifier, parent);
    view->_data = std::move(data);
    view->_error = std::move(error);
    view->_loading = std::move(loading);
    view->_fade = withFadeTransition ? new CrossFade(view) : nullptr;
    view->init();
    return view;
  }

  // With a fade this is the CrossFade itself, as _content is never set in that mode.
  QWidget* content() const { return _fade ? static_cast<QWidget*>(_fade) : _content; }
  CrossFade* crossFade() const { return _fade; }

 private:
  FutureNotifierBuilder(FutureNotifier<T>& notifier, QWidget* parent)
      : QWidget(parent), _notifier(notifier) {}

  void init() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_fade) layout->addWidget(_fade);
    _subscription = _notifier.addListener([this] { rebuild(); });
    rebuild();
  }

  void rebuild() {
    const auto& data = _notifier.data();
    const auto error = _notifier.error();
    // A set _builder marks the single-builder mode; the separate mode leaves it empty.
    if (_builder) return replace(_builder(data, _notifier.isLoading(), error));
    if (_fade) {
      // The first child holds the error or loading view and the second the data. Both are built on
      // each notification, so the loading or error builder runs even when data is shown.
      QWidget* first = error ? _error(error) : _loading();
      // The stack takes two children, so an empty widget stands in until there is data.
      QWidget* second = data ? _data(*data) : new QWidget;
      _fade->setChildren(first, second, data.has_value());
      return;
    }
    // Data wins over an error: a failure after a successful load keeps the data on show.
    replace(data ? _data(*data) : error ? _error(error) : _loading());
  }

  void replace(QWidget* next) {
    if (_content) {
      delete layout()->replaceWidget(_content, next);  // the item it hands back is ours
      _content->hide();
      // Deletion waits for the event loop, because the notification may come from a handler inside
      // the old content.
      _content->deleteLater();
    } else {
      layout()->addWidget(next);
    }
    _content = next;
  }

  // Held by reference and read on each rebuild, so the notifier must outlive this widget.
  FutureNotifier<T>& _notifier;
  Builder _builder;
  DataBuilder _data;
  ErrorBuilder _error;
  LoadingBuilder _loading;
  CrossFade* _fade = nullptr;
  QWidget* _content = nullptr;
  Subscription _subscription;
};

}  // namespace lumra::core::ui
