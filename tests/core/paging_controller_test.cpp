#include "core/paging_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace lumra::core {
namespace {

// Keeps its first row once no view shows it.
class ShownList : public PagingController<int, int> {
 public:
  ShownList() : PagingController(0) { appendPage({3, 2, 1}, 1); }
  int shortened = 0;

 protected:
  void keepNewestPage() override {
    ++shortened;
    reset({items().front()}, items().front());
  }
};

// A chat page that closes lets its list shrink, but not while another page shows the list, nor
// when the chat opens again before the list got to it; a list gone meanwhile is not touched.
TEST(PagingControllerTest, KeepsItsNewestPageOnceTheLastViewLetGo) {
  using Views = std::vector<std::shared_ptr<void>>;
  struct Case {
    const char* name;
    int views;
    std::function<void(ShownList&, Views&)> close;
    int shortened;
  };
  const Case cases[] = {
      {"its one view closed", 1, [](ShownList&, Views& views) { views.clear(); }, 1},
      {"both views closed", 2, [](ShownList&, Views& views) { views.clear(); }, 1},
      {"another view still open", 2, [](ShownList&, Views& views) { views.pop_back(); }, 0},
      {"shown again at once", 1,
       [](ShownList& list, Views& views) {
         views.clear();
         views.push_back(list.show());
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownList list;
    Views views;
    for (int i = 0; i < c.views; ++i) views.push_back(list.show());
    c.close(list, views);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.shortened, c.shortened);
    EXPECT_EQ(list.items().size(), c.shortened ? 1u : 3u);
  }

  auto list = std::make_unique<ShownList>();
  auto view = list->show();
  view.reset();
  list.reset();
  QCoreApplication::processEvents();  // its turn finds no list
}

}  // namespace
}  // namespace lumra::core
