// A recorder that calls the file chooser, declared by hand so that no include gives it away:
// linked as kronalyx-record is, it must fail to link.
namespace kx::inline dialogs {
void SelectDataFile();
}

int main() { kx::SelectDataFile(); }
