import QtQuick
import QtQuick.Controls
import Pennyloft

// A stack of screens that mirrors a list of route entries: entries kept from before keep their
// screens, removed ones are popped, new ones pushed. A list that shares nothing with the
// shown stack replaces it at once (switching tabs, signing in or out).
StackView {
    id: navigator

    property var entries: []

    onEntriesChanged: sync()

    function pageItems(from) {
        let items = [];
        for (let i = from; i < entries.length; ++i) {
            items.push(Qt.resolvedUrl(AppContext.pageUrl(entries[i].page)));
            items.push({ routeEntry: entries[i] });
        }
        return items;
    }

    function sync() {
        let kept = 0;
        while (kept < depth && kept < entries.length) {
            const shown = get(kept, StackView.DontLoad);
            if (!shown || shown.routeEntry.key !== entries[kept].key)
                break;
            ++kept;
        }
        if (kept === depth && kept === entries.length)
            return;
        if (entries.length === 0) {
            clear(StackView.Immediate);
            return;
        }
        if (kept === 0) {
            replace(null, pageItems(0), StackView.Immediate);
            return;
        }
        if (depth > kept)
            pop(get(kept - 1, StackView.DontLoad));
        if (entries.length > kept)
            push(pageItems(kept));
    }
}
