// The kept games on the page: every game finished or put aside, listed
// newest first under #games, each opened onto the board or deleted (with
// an Undo), and all of them exported as one PGN. The list's logic is the
// chess core's (games.mjs); its store is IndexedDB (store.mjs), or memory
// when the browser gives none.
import { createGameList, entryOf, isWorthKeeping } from "../chess/games.mjs"
import { openKeptGames } from "./store.mjs"

const $ = (id) => document.getElementById(id)

// Opens the list's store (page.keptReady resolves once it is open: a game
// put aside sooner waits for it).
export function openKept(page) {
    page.keptReady = (async () => {
        const opened = await openKeptGames({ onNotice: (text) => page.showMessage(text, "error") })
        page.kept = createGameList(opened.store)
        if (opened.notice) page.showMessage(opened.notice, "error")
        await renderGames(page)
    })()
    return page.keptReady
}

// Keeps a game in the list, as a new entry or over its own earlier one
// (the same id). Returns whether it is kept; says why not when it is not.
export async function keepGame(page, { game, id, clocks = null, mode }) {
    if (!isWorthKeeping(game)) return false
    await page.keptReady
    if (!page.kept) return false
    const done = await page.kept.put(entryOf(game, { id, clocks, mode }))
    if (!done.ok) page.showMessage(`${done.error} The game was not kept.`, "error")
    await renderGames(page)
    return done.ok
}

// Several games at once (a PGN of many games): as many as there is room
// for, the first of them the newest. {added, leftOut, error}.
export async function keepGames(page, games) {
    await page.keptReady
    if (!page.kept) return { added: 0, leftOut: games.length, error: "The list of kept games is not open." }
    const now = Date.now()
    const entries = games.map((game, i) => entryOf(game, { mode: "analyse", now: now - i }))
    const done = await page.kept.putMany(entries)
    await renderGames(page)
    return done
}

function entryText({ summary }) {
    const moves = Math.ceil(summary.moves / 2)
    return `${summary.white} – ${summary.black} · ${summary.result} · ${moves} move${moves === 1 ? "" : "s"} · ${summary.date}`
}

export async function renderGames(page) {
    if (!page.kept) return
    const listed = await page.kept.list()
    // What the list holds, unreadable entries included (they take room).
    if (listed.ok) page.keptCount = listed.entries.length + listed.skipped
    const box = $("games")
    box.textContent = ""
    if (!listed.ok) {
        box.append(Object.assign(document.createElement("li"), { className: "games-error", textContent: listed.error }))
        return
    }
    for (const entry of listed.entries) {
        const li = document.createElement("li")
        li.className = "game-entry"
        li.dataset.game = entry.id
        if (entry.id === page.gameId) li.classList.add("on-board")
        const what = Object.assign(document.createElement("span"), { className: "what", textContent: entryText(entry) })
        const open = Object.assign(document.createElement("button"), { type: "button", className: "open-game", textContent: "Open" })
        open.setAttribute("aria-label", `Open ${entryText(entry)}`)
        const remove = Object.assign(document.createElement("button"), { type: "button", className: "delete-game", textContent: "Delete" })
        remove.setAttribute("aria-label", `Delete ${entryText(entry)}`)
        li.append(what, open, remove)
        box.append(li)
    }
    if (listed.skipped) {
        box.append(Object.assign(document.createElement("li"), {
            className: "games-error", textContent: `${listed.skipped} stored game${listed.skipped === 1 ? " is" : "s are"} unreadable and not listed.`,
        }))
    }
}

// The list's buttons. `open(entry)` puts a kept game on the board.
export function wireKept(page, open) {
    $("games").addEventListener("click", async (e) => {
        const li = e.target.closest(".game-entry")
        if (!li || !page.kept) return
        const id = li.dataset.game
        if (e.target.closest("button.open-game")) {
            const got = await page.kept.get(id)
            if (!got.ok || !got.entry) page.showMessage(got.error ?? "That game is no longer kept.", "error")
            else open(got.entry)
        } else if (e.target.closest("button.delete-game")) {
            const done = await page.kept.remove(id)
            await renderGames(page)
            if (!done.ok) page.showMessage(done.error, "error")
            else if (done.entry) {
                const entry = done.entry
                page.offerUndo("Game deleted from the list.", async () => {
                    const back = await page.kept.restore(entry)
                    await renderGames(page)
                    page.showMessage(back.ok ? "The game is back in the list." : back.error, back.ok ? "info" : "error")
                })
            }
        }
    })
    $("export-games").addEventListener("click", async () => {
        if (!page.kept) return
        const done = await page.kept.exportAll()
        const out = $("pgn-output")
        if (!done.ok) {
            page.showMessage(done.error, "error")
            return
        }
        out.value = done.text
        out.hidden = false
        out.focus()
        out.select()
        page.showMessage(done.count ? `${done.count} kept game${done.count === 1 ? "" : "s"} exported as one PGN.` : "No game is kept yet.")
    })
}
