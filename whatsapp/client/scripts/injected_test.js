() => typeof window.Store !== 'undefined' && typeof window.WWebJS !== 'undefined'
