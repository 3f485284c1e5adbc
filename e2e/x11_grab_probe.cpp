// Placeholder: tries or holds a key grab on the root window, as another program would.
int main() {
    return 0;
}
