#include "UiTestSupport.h"
#include "ui/ListCell.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>

namespace {

// The list as a low-vision reader meets it: a real window, large text, rows
// that do not all fit.
class ListLayoutTest : public MainWindowTest {
protected:
    void SetUp() override {
        settings.animations = false;
        settings.animationsChosen = true;
        MainWindowTest::SetUp();
        window->resize(900, 680);
        window->show();
    }

    static std::shared_ptr<ListScreen> rows(int count) {
        return std::make_shared<ListScreen>("Options", std::nullopt, [count] {
            std::vector<ListItem> out;
            for (int i = 1; i <= count; ++i)
                out.push_back({.label = "Setting number " + std::to_string(i) + ": On"});
            return out;
        });
    }

    // Lets the list measure and lay out its rows again, as the event loop does.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QRect rowRect(int row) const {
        return window->table->visualRect(window->table->rows()->index(row))
            .adjusted(0, 0, 0, -ListCell::rowSpacing);
    }
    bool wholeInView(int row) const {
        const QRect r = rowRect(row);
        return r.isValid() && window->table->viewport()->rect().contains(r);
    }
};

// Pixels of the scheme's text colour inside a band of the list.
int textPixels(const QImage& image, const QRect& band, const QColor& text) {
    int n = 0;
    const QRect area = band.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == text;
    return n;
}

} // namespace

TEST_F(ListLayoutTest, TheSelectedRowStaysInViewWhenTheTextOrTheWindowChanges) {
    window->push(rows(18));
    window->table->moveTo(15);
    settle();
    ASSERT_TRUE(wholeInView(15));

    // Each re-layout the program makes: the text sizes one after another, then a smaller window.
    const auto relayouts = {
        std::function<void()>([&] {
            settings.fontSize = "large";
            window->applyTheme();
        }),
        std::function<void()>([&] {
            settings.fontSize = "extra-large";
            window->applyTheme();
        }),
        std::function<void()>([&] { window->resize(700, 520); }),
        std::function<void()>([&] {
            settings.fontSize = "small";
            window->applyTheme();
        }),
    };
    int step = 0;
    for (const auto& relayout : relayouts) {
        relayout();
        settle();
        EXPECT_EQ(window->table->selectedRow(), 15) << "step " << step;
        EXPECT_TRUE(wholeInView(15)) << "step " << step << ": row at " << rowRect(15).top() << ".."
                                     << rowRect(15).bottom() << " in a list "
                                     << window->table->viewport()->height() << " high";
        ++step;
    }
}

TEST_F(ListLayoutTest, RowsCutByEitherEdgeAreDrawnAsFarAsTheyShow) {
    settings.fontSize = "extra-large";
    window->applyTheme();
    window->push(rows(18));
    settle();
    const QColor text = Theme::current().text;
    auto* bar = window->table->verticalScrollBar();
    const int viewHeight = window->table->viewport()->height();

    // Scroll so that one row is cut in half by the top edge, then one by the bottom edge.
    const int row = 6;
    const int top = rowRect(row).top() + bar->value();
    const int half = rowRect(row).height() / 2;
    const struct {
        const char* edge;
        int scroll;
    } cases[] = {{"top", top + half}, {"bottom", top + half - viewHeight}};
    for (const auto& c : cases) {
        bar->setValue(c.scroll);
        settle();
        const QRect cut = rowRect(row);
        ASSERT_FALSE(window->table->viewport()->rect().contains(cut)) << c.edge;
        ASSERT_TRUE(window->table->viewport()->rect().intersects(cut)) << c.edge;
        const QImage image = window->table->viewport()->grab().toImage();
        EXPECT_GT(textPixels(image, cut, text), 20) << "the row cut by the " << c.edge << " edge is blank";
    }
}
