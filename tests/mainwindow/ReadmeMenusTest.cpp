// The README's tour of the menus against the menus the program builds: an
// item the README names under one menu is in that menu, and a shortcut it
// gives in brackets belongs to an item of that menu. The README is prose, so
// the check looks for the items' own captions (access keys and "..." gone,
// letter case as the menu writes it) and for shortcuts in brackets, and
// leaves the rest of the wording alone.
#include "mainwindow/MenuTree.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

using namespace mainwindow;

namespace {

// The README's "What it does, menu by menu" sections, by heading, each as one
// line of text.
std::map<QString, QString> menuSections(const QString& readme) {
    std::map<QString, QString> sections;
    const qsizetype start = readme.indexOf(QStringLiteral("\n## What it does, menu by menu"));
    if (start < 0) return sections;
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    const QString part = readme.mid(start, end < 0 ? -1 : end - start);
    QString heading;
    for (const QString& line : part.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("### "))) {
            heading = line.mid(4).trimmed();
            continue;
        }
        if (!heading.isEmpty()) sections[heading] += QLatin1Char(' ') + line.trimmed();
    }
    return sections;
}

// Which README section tells of which menu.
const std::map<QString, QStringList>& sectionMenus() {
    static const std::map<QString, QStringList> menus{
        {QStringLiteral("File"), {QStringLiteral("File")}},
        {QStringLiteral("Edit"), {QStringLiteral("Edit")}},
        {QStringLiteral("View"), {QStringLiteral("View")}},
        {QStringLiteral("Tools"), {QStringLiteral("Tools")}},
        {QStringLiteral("Options"), {QStringLiteral("Options")}},
        {QStringLiteral("Window and Help"), {QStringLiteral("Window"), QStringLiteral("Help")}},
    };
    return menus;
}

struct RealItem {
    QString caption;   // as a reader sees it
    QString menu;      // the top menu holding it
    QKeySequence shortcut;
};

void collect(const QMenu* menu, const QString& top, std::vector<RealItem>& items) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) collect(a->menu(), top, items);
        QString caption = CaptionWithoutAccessKeys(a->text()).trimmed();
        if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
        if (caption.isEmpty()) continue;   // the recent-file slots
        items.push_back({caption, top, a->shortcut()});
    }
}

bool mentions(const QString& text, const QString& caption) {
    const QRegularExpression phrase(QStringLiteral("(^|[^\\w])") + QRegularExpression::escape(caption) +
                                    QStringLiteral("($|[^\\w])"));
    return text.contains(phrase);
}

class ReadmeMenus : public ::testing::Test {
protected:
    void SetUp() override {
        QFile f(qEnvironmentVariable("VLT_SOURCE_DIR") + QStringLiteral("/README.md"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        sections = menuSections(QString::fromUtf8(f.readAll()));
        for (const auto& entry : sectionMenus())
            ASSERT_TRUE(sections.count(entry.first)) << "README has no section " << entry.first.toStdString();
        tree = BuildMenuTree(&bar);
        for (int m = 1; m <= kMenuCount; ++m)
            collect(tree.menus[m], CaptionWithoutAccessKeys(tree.menus[m]->title()), items);
        ASSERT_GT(items.size(), 50u);
    }

    bool sectionTellsOf(const QString& heading, const QString& menu) const {
        const auto it = sectionMenus().find(heading);
        return it != sectionMenus().end() && it->second.contains(menu);
    }

    QMenuBar bar;
    MenuTree tree;
    std::vector<RealItem> items;
    std::map<QString, QString> sections;
};

// An item the README names only under other menus is misplaced there.
TEST_F(ReadmeMenus, ItemsAreNamedUnderTheirOwnMenu) {
    for (const RealItem& item : items) {
        QStringList namedIn;
        bool inOwn = false;
        for (const auto& [heading, menus] : sectionMenus()) {
            if (!mentions(sections[heading], item.caption)) continue;
            namedIn << heading;
            inOwn = inOwn || menus.contains(item.menu);
        }
        EXPECT_TRUE(namedIn.isEmpty() || inOwn)
            << "README names \"" << item.caption.toStdString() << "\" under " << namedIn.join(", ").toStdString()
            << "; it is in " << item.menu.toStdString();
    }
}

// "Name (Ctrl+M)" and "(F6: ...)": the shortcut belongs to an item of the
// menu the section tells of.
TEST_F(ReadmeMenus, ShortcutsInBracketsBelongToTheirSectionsMenu) {
    const QRegularExpression bracket(QStringLiteral("\\(([^()]*)\\)"));
    const QRegularExpression key(QStringLiteral("\\b(Ctrl\\+[A-Z0-9]|F\\d{1,2})\\b"));
    int checked = 0;
    for (const auto& [heading, menus] : sectionMenus()) {
        for (const QRegularExpressionMatch& b : bracket.globalMatch(sections[heading])) {
            for (const QRegularExpressionMatch& k : key.globalMatch(b.captured(1))) {
                const QKeySequence sequence(k.captured(1));
                for (const RealItem& item : items) {
                    if (item.shortcut != sequence) continue;
                    ++checked;
                    EXPECT_TRUE(sectionTellsOf(heading, item.menu))
                        << "README gives " << k.captured(1).toStdString() << " under " << heading.toStdString()
                        << "; it is \"" << item.caption.toStdString() << "\" in " << item.menu.toStdString();
                }
            }
        }
    }
    EXPECT_GE(checked, 15);   // the README's shortcuts were found at all
}

} // namespace
