#pragma once
// The designer window as its tests open it: on an A4 page project, 1280 pixels wide,
// not maximised, so every test sees the same geometry.

#include <QLatin1String>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>

#include "designer/UnitFormDesigner.h"
#include "document/KorvaneClasses.h"
#include "tests/designer/DesignerFixtures.h"

namespace korvane::test {

// A project of A4 pages with one empty layout per name.
inline std::unique_ptr<TKorvane_Project> MakeA4PageProject(QStringList layoutNames = {"Page 1"}) {
    auto project = MakePageProject(210, 297, std::move(layoutNames));
    project->SetPageSize(rpsA4);
    project->ApplyPagePreset();
    return project;
}

// A designer of the given height on page of project, shown (not yet exposed).
inline std::unique_ptr<TFormDesigner> ShowDesigner(TKorvane_PrintLayout& page,
                                                   TKorvane_Project& project, int height) {
    auto form = std::make_unique<TFormDesigner>();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1280, height);
    form->Setup(&page, &project);
    form->show();
    return form;
}

template <typename T = QWidget>
T& DesignerChild(TFormDesigner& form, const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

}  // namespace korvane::test
