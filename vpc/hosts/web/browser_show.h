// SPDX-License-Identifier: MIT
// A show's page: the text and the font and palette files the page carries
// for the effect, handed to the kit as `scrollkit run NAME.show` hands them.
#pragma once

namespace vpc {

// Installs the page's show (Module.page.substitution), when it has one.
void TakeShowFromPage();

}  // namespace vpc
