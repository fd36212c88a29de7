#pragma once
// The sunken frame that the launcher's windows and pages draw round their buttons, toggles and
// the side bar.
class QPainter;
class QWidget;

// Draws a one-pixel frame on the pixels adjoining `control`, which must be a direct child of
// `container`: button shadow on the left and top, 3-D highlight on the right and bottom.
// Call it from the container's paint handling with a painter open on the container.
void DrawSunkenFrame(QPainter& painter, const QWidget* container, const QWidget* control);

// The same, with a painter of its own opened on the container for this one frame.
void DrawSunkenFrame(QWidget* container, QWidget* control);
