#pragma once

#include <QWidget>

namespace lumra::testing {

// A window with one section per kit component, each shown in its interesting states.
// `scratch` is a writable folder for the sample avatar image.
QWidget* buildGallery(const QString& scratch);

// Puts the live parts (hover, press, overscroll, selection) into the states the picture shows.
void stageGallery(QWidget* gallery);

}  // namespace lumra::testing
