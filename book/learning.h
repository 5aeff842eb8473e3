// The learning table and its file.
#pragma once

void load_learning();
void save_learning();
