// kovatool's entry.
int main() {
    return 1;
}
