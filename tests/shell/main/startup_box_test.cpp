#include "shell/main/startup_box.h"

#include <gtest/gtest.h>

// The box of an error that ends the program unseen: its one-line form, with the
// information icon for a tray that runs already and the error icon for the rest.
TEST(StartupBox, OneLineFormAndIconByError) {
    const std::pair<Error, StartupBox> cases[] = {
        {make_error("Zandroval is already running in the tray"),
         {"Zandroval is already running in the tray", StartupBoxIcon::information}},
        {make_error("Ctrl+Alt+S is already taken by another app",
                    make_error("Hot key is already registered. (0x80070581)")),
         {"Ctrl+Alt+S is already taken by another app: Hot key is already registered. (0x80070581)",
          StartupBoxIcon::error}},
        {make_error("Not enough memory resources are available. (os error 8)"),
         {"Not enough memory resources are available. (os error 8)", StartupBoxIcon::error}},
        // The notice is the information only when it stands alone.
        {make_error("Zandroval is already running in the tray").context("start-up"),
         {"start-up: Zandroval is already running in the tray", StartupBoxIcon::error}},
    };
    for (const auto& [error, box] : cases) EXPECT_EQ(startup_error_box(error), box) << one_line(error);
    EXPECT_STREQ(startup_box_caption, "Zandroval");
}
