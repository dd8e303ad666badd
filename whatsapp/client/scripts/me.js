() => ({ ...window.Store.Conn.serialize(), wid: window.WWebJS.getMeUser() })
