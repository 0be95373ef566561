// project_tolvik: the desktop program. One model state, the main window, the
// chart window (hidden until a chart is drawn) and the message loop, which
// ends when the main window closes.
#include "model/state.h"
#include "rtl/convert.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/qt_dialogs.h"
#include "window/toolkit.h"

int main(int argc, char** argv) {
    // The decimal separator comes from the user's locale settings; read them
    // before the application object touches the process locale.
    rtl::InitFormatSettingsFromEnvironment();

    tolvik::tk::TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("project_tolvik"));

    tolvik::ModelState state;
    tolvik::QtDialogs dialogs;
    tolvik::TGraphform graphform(state, dialogs);
    tolvik::TMainform mainform(state, graphform, dialogs);
    app.SetErrorReport(&dialogs, &mainform);

    // Only the main window keeps the program running: closing it ends the
    // program even while the chart window is open.
    tolvik::EndProgramWithMainWindow(mainform, graphform);

    mainform.show();
    return app.exec();
}
