#include "core/start/login_tutorial_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/start/google_sign_in_button.h"
#include "core/start/google_sign_in_row.h"
#include "core/ui/text_style.h"

namespace lumra::core {

namespace {
constexpr int kButtonMaxWidth = 300;
constexpr int kSkipInset = 16;
}  // namespace

LoginTutorialView::LoginTutorialView(AuthRepository& authRepository, std::function<void()> onSkip,
                                     QWidget* parent)
    : QWidget(parent) {
  const auto& colors = ui::appTheme().colors;
  auto* column = new QVBoxLayout();
  column->setSpacing(16);
  auto* heading = ui::makeLabel("Connect your account", ui::TextSize::x2l, colors.foreground, this,
                                QFont::DemiBold);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text =
      ui::makeLabel("We will use your account details\nto correctly display you in the chats",
                    ui::TextSize::base, colors.mutedForeground, this);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* signIn = new GoogleSignInRow(authRepository, this);
  signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  signIn->button()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  signIn->setMaximumWidth(kButtonMaxWidth);
  column->addWidget(signIn);

  auto* skip = new ui::Button("Skip", ui::ButtonVariant::ghost, this);
  connect(skip, &QAbstractButton::clicked, this, std::move(onSkip));

  // One cell for both: the prompt centred, "Skip" in the bottom-right corner.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kSkipInset, kSkipInset, kSkipInset, kSkipInset);
  grid->addLayout(column, 0, 0, Qt::AlignCenter);
  grid->addWidget(skip, 0, 0, Qt::AlignRight | Qt::AlignBottom);
}

}  // namespace lumra::core
