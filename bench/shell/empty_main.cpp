// The baseline of script-mode start-up: an empty C++ program.
int main() { return 0; }
