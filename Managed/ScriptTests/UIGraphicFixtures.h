#pragma once
// What the UI fixtures' quad graphics recorded: "<game object name> <vertex count>" per population.
#include <string>
#include <vector>

std::vector<std::string>& UIPopulations();
