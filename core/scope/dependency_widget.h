#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <typeindex>

#include "core/errors.h"
#include "core/scope/app_dependency.h"

namespace lumra::core {

// Builds the subtree below a scope, once it may read that scope.
using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

// A widget that provides one scope to the widgets below it.
class ScopeHost : public QWidget {
 public:
  using QWidget::QWidget;
  // The scope of `type` this host provides, created on first read; null for another type.
  virtual AppDependency* provide(std::type_index type) = 0;

 protected:
  // Shows `child` as the only content, filling the host.
  void setContent(QWidget* child);
  // Deletes the content first, so scopes further in are disposed before this one.
  void deleteContent();

 private:
  QPointer<QWidget> _content;
};

// The nearest scope of type `T` above `context` (`context` itself included); fails outside its
// subtree. A read, never a subscription.
template <typename T>
T& findScope(const QWidget* context) {
  for (auto* widget = context; widget; widget = widget->parentWidget()) {
    auto* host = dynamic_cast<const ScopeHost*>(widget);
    if (!host) continue;
    if (auto* scope = const_cast<ScopeHost*>(host)->provide(typeid(T)))
      return static_cast<T&>(*scope);
  }
  throw NotFoundError(std::string("No such scope: ") + typeid(T).name());
}

// Provides a synchronous scope and shows its child at once. The scope is created and
// initialised on its first read and disposed when the widget goes.
template <typename T>
class DependencyWidget final : public ScopeHost {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;

  explicit DependencyWidget(Factory factory, ChildBuilder child = {}, QWidget* parent = nullptr)
      : ScopeHost(parent), _factory(std::move(factory)) {
    setContent(child ? child(this) : nullptr);
  }
  ~DependencyWidget() override {
    deleteContent();
    if (_scope) _scope->dispose();
  }

  AppDependency* provide(std::type_index type) override {
    if (type != typeid(T)) return nullptr;
    if (!_scope) {
      _scope = _factory();
      _scope->init(this);
    }
    return _scope.get();
  }
  // Replaces what the scope's subtree shows; the scope stays.
  void setChild(const ChildBuilder& child) { setContent(child ? child(this) : nullptr); }
  bool hasScope() const { return _scope != nullptr; }

 private:
  Factory _factory;
  std::unique_ptr<T> _scope;
};

// Provides an asynchronous scope: created and initialised at once, it shows an empty box until
// the scope completes, then builds the child. Disposed when the widget goes.
template <typename T>
class AsyncDependencyWidget final : public ScopeHost {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;

  explicit AsyncDependencyWidget(Factory factory, ChildBuilder child = {},
                                 QWidget* parent = nullptr)
      : ScopeHost(parent), _child(std::move(child)), _scope(factory()) {
    setContent(nullptr);
    _scope->init(this);
    _ready = _scope->completed().listen([this](bool done) {
      if (done) showChild();
    });
    if (_scope->completed().value()) showChild();
  }
  ~AsyncDependencyWidget() override {
    _ready.cancel();
    deleteContent();
    _scope->dispose();
  }

  AppDependency* provide(std::type_index type) override {
    return type == typeid(T) ? _scope.get() : nullptr;
  }
  bool isShowingChild() const { return _shown; }

 private:
  void showChild() {
    if (_shown) return;
    _shown = true;
    setContent(_child ? _child(this) : nullptr);
  }

  ChildBuilder _child;
  std::unique_ptr<T> _scope;
  Subscription _ready;
  bool _shown = false;
};

}  // namespace lumra::core
